/*
 * Access letters reach a main menu at two moments. SetupMainMenu gives the bar's entries theirs at
 * once, and later entries as they are added; a drop-down gets its letters each time it opens.
 * Opening also updates the actions bound to its items, so their enabled state is current when the
 * menu shows.
 */
#include "forms/Menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <memory>

#include "forms/Actions.h"

namespace {

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QMainWindow>();
    bar = new QMenuBar(window.get());
    window->setMenuBar(bar);
    file = bar->addMenu("File");
    file->addAction("&Send");
    file->addAction("&Close");
    help = bar->addMenu("Help");
    about = help->addAction("About");
    helpItem = help->addAction("&Help");
  }

  // Opens a drop-down as the user would, and closes it again.
  static void Open(QMenu* menu) {
    // popup() returns at once, unlike exec(), so the menu can be hidden on the next line without a
    // user.
    menu->popup(QPoint(0, 0));
    menu->hide();
  }

  std::unique_ptr<QMainWindow> window;
  QMenuBar* bar = nullptr;
  QMenu* file = nullptr;
  QMenu* help = nullptr;
  QAction* about = nullptr;
  QAction* helpItem = nullptr;
};

TEST_F(MenuFixture, BarGetsItsLettersWhenBuilt) {
  forms::SetupMainMenu(bar);
  EXPECT_EQ(file->title(), "&File");
  EXPECT_EQ(help->title(), "&Help");
  bar->addMenu("Format");  // a later entry is given its letter as it comes
  // F belongs to "&File", so the next free character, O, is marked.
  EXPECT_EQ(bar->actions().last()->text(), "F&ormat");
}

TEST_F(MenuFixture, DropDownGetsItsLettersEachTimeItOpens) {
  forms::SetupMainMenu(bar);
  EXPECT_EQ(about->text(), "About");  // not before it opens
  Open(help);
  EXPECT_EQ(about->text(), "&About");
  EXPECT_EQ(helpItem->text(), "&Help");

  help->addAction("Again");
  Open(help);
  EXPECT_EQ(help->actions().last()->text(), "A&gain");  // A is About's
  Open(file);
  EXPECT_EQ(file->actions()[0]->text(), "&Send");
  EXPECT_EQ(file->actions()[1]->text(), "&Close");
}

TEST_F(MenuFixture, OpeningUpdatesTheBoundActionsFirst) {
  // A local object, so it is gone before the fixture destroys the window it was given.
  forms::TBrowseURL action(window.get());
  action.setCaption("&Browse URL");
  forms::BindAction(helpItem, &action);
  forms::SetupMainMenu(bar);
  EXPECT_TRUE(helpItem->isEnabled());  // no address, but not updated yet
  Open(help);
  EXPECT_FALSE(helpItem->isEnabled());
  // The item keeps its own caption; the action's "&Browse URL" does not replace it.
  EXPECT_EQ(helpItem->text(), "&Help");

  action.setURL("http://www.site.example/help.htm");
  Open(help);
  EXPECT_TRUE(helpItem->isEnabled());
}

}  // namespace
