#pragma once
// What start-up asks of the skin layer before the first window is made.
#include <QIcon>
#include <QString>
#include <QStringList>

namespace skin {

// The skin components' version text, as the "/acver" box shows it.
QString ComponentsVersionText();

// Whether an argument (the program's own name, the first, aside) equals
// "/acver" in any letter case.
bool AsksForComponentsVersion(const QStringList& arguments);

// The program's icon "MAINICON", in the sizes that the desktop asks for.
QIcon ProgramIcon();

// Gives the application its icon (every window and the task-bar entry) and,
// when an argument asks for it, shows the components' version text in a
// message box under the application title, waiting until it is closed. Call
// once, after the application object and before the first window.
void StartSkinLayer(const QStringList& arguments);

}  // namespace skin
