#pragma once
// What start-up asks of the skin layer before the first window is made.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>

namespace skin {

// The skin components' version text, as the "/acver" box shows it.
QString ComponentsVersionText();

// Whether an argument (the program's own name, the first, aside) equals
// "/acver" in any letter case.
bool AsksForComponentsVersion(const QStringList& arguments);

// The program's icon: its resource ":/MAINICON" with the smaller sizes that
// the program carries beside it (":/MAINICON-16" ...); null without one.
QIcon ProgramIcon();

// Gives the application its icon (every window and the task-bar entry) and,
// when an argument asks for it, shows the components' version text through
// `showMessage` (by default a message box under the application's display
// name), which returns once the box is closed. Call once, after the
// application object and before the first window.
void StartSkinLayer(const QStringList& arguments, const std::function<void(const QString&)>& showMessage = {});

}  // namespace skin
