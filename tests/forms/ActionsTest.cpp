/*
 * A browse action opens its address and governs the buttons and menu items bound to it. Each test
 * starts with a window, an action list and one action that has an address, while a UrlCatcher
 * records what is opened. Controls are bound either directly with BindAction or through
 * BindActions, which goes by the name in their "Action" property. The tests then check what a
 * control takes over when bound, what it follows after Update(), and that a click or trigger opens
 * the address.
 */
#include "forms/Actions.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UrlCatcher.h"
#include "forms/Exceptions.h"

using forms::BindAction;
using forms::BindActions;
using forms::TActionList;
using forms::TBrowseURL;

namespace {

// A window with an action list holding one browse action, as a window
// definition would make it.
class BrowseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<QWidget>();
    list = new TActionList(form.get());
    list->setObjectName("ActionList1");
    action = new TBrowseURL(list);
    // BindsByTheNamesInTheDefinition finds the action by this object name, so the two strings must
    // stay equal.
    action->setObjectName("BrowseURL1");
    action->setURL("http://www.site.example/");
    action->setCaption("&Browse URL");
    action->setHint("Browse URL");
    action->setCategory("Internet");
  }

  // Declared before `form`, so it is destroyed after the window: members go in reverse order of
  // declaration.
  UrlCatcher catcher;
  std::unique_ptr<QWidget> form;
  TActionList* list = nullptr;
  TBrowseURL* action = nullptr;
};

TEST_F(BrowseFixture, RunHandsTheAddressOverBetweenTheNotifications) {
  std::vector<std::string> log;
  action->BeforeBrowse = [&](QObject* sender) {
    EXPECT_EQ(sender, action);
    // The count shows when the opening happens: 0 addresses here and 1 in AfterBrowse means that
    // it lies between the two calls.
    log.push_back("before, opened " + std::to_string(catcher.opened.size()));
  };
  action->AfterBrowse = [&](QObject* sender) {
    EXPECT_EQ(sender, action);
    log.push_back("after, opened " + std::to_string(catcher.opened.size()));
  };
  EXPECT_TRUE(action->Execute());
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0].toString(), "http://www.site.example/");
  EXPECT_EQ(log, (std::vector<std::string>{"before, opened 0", "after, opened 1"}));
}

TEST_F(BrowseFixture, FlagsAreTrueWhenCreated) {
  TBrowseURL fresh;
  EXPECT_TRUE(fresh.Enabled());
  EXPECT_TRUE(fresh.Visible());
  EXPECT_TRUE(fresh.URL().isEmpty());
}

TEST_F(BrowseFixture, EmptyAddressDisablesAndOpensNothing) {
  bool notified = false;
  action->BeforeBrowse = action->AfterBrowse = [&](QObject*) { notified = true; };
  action->setURL("");
  EXPECT_FALSE(action->Execute());
  // No Update() comes before this check, so the flag must already be down once Execute() has
  // failed. Coming back to true is checked after an Update() below.
  EXPECT_FALSE(action->Enabled());
  EXPECT_TRUE(catcher.opened.isEmpty());
  EXPECT_FALSE(notified);

  action->setURL("http://www.site.example/");
  action->Update();
  EXPECT_TRUE(action->Enabled());
}

// The binding made while the definition loads lends the action's values only
// where the control still has its default.
TEST_F(BrowseFixture, HiddenButtonWithoutCaptionTakesCaptionAndHintAndStaysHidden) {
  auto* button = new QPushButton(form.get());
  button->setVisible(false);
  BindAction(button, action);
  EXPECT_EQ(button->text(), "&Browse URL");
  EXPECT_EQ(button->toolTip(), "Browse URL");
  // isHidden() tells whether the button itself is hidden. isVisible() would be false here in any
  // case, because the window is not shown yet; it only tells something after form->show().
  EXPECT_TRUE(button->isHidden());
  form->show();
  EXPECT_FALSE(button->isVisible());

  button->click();  // hidden and outside the window, yet it runs the action
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0].toString(), "http://www.site.example/");
}

TEST_F(BrowseFixture, ControlsKeepTheirOwnCaptionAndHint) {
  auto* button = new QPushButton("&Go", form.get());
  button->setToolTip("Own");
  auto* item = new QAction("&Help", form.get());
  BindAction(button, action);
  BindAction(item, action);
  EXPECT_EQ(button->text(), "&Go");
  EXPECT_EQ(button->toolTip(), "Own");
  EXPECT_EQ(item->text(), "&Help");
  // The item has a caption of its own but no status tip, so it keeps the first and takes the
  // action's hint for the second. Each value is decided by itself.
  EXPECT_EQ(item->statusTip(), "Browse URL");
}

TEST_F(BrowseFixture, DisabledOrInvisibleActionGoesIntoEnabledVisibleControlsOnly) {
  action->setEnabledFlag(false);
  action->setVisibleFlag(false);
  auto* item = new QAction("&Help", form.get());
  BindAction(item, action);
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(item->isVisible());

  auto* button = new QPushButton(form.get());
  BindAction(button, action);
  // Showing a window also shows its children unless they were hidden explicitly. The button was
  // never hidden by the test, so it stays invisible only if the binding hid it.
  form->show();
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(button->isVisible());
}

TEST_F(BrowseFixture, BoundControlsFollowTheEnabledFlag) {
  auto* item = new QAction("&Help", form.get());
  BindAction(item, action);
  action->setURL("");
  // The enabled state comes from the address: after Update() an empty one leaves the action and
  // its bound item disabled, and a filled one enables them again.
  action->Update();
  EXPECT_FALSE(item->isEnabled());
  item->trigger();  // a disabled item does nothing
  EXPECT_TRUE(catcher.opened.isEmpty());

  action->setURL("http://www.site.example/help.htm");
  action->Update();
  EXPECT_TRUE(item->isEnabled());
  item->trigger();
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0].toString(), "http://www.site.example/help.htm");
}

TEST_F(BrowseFixture, BindsByTheNamesInTheDefinition) {
  auto* button = new QPushButton(form.get());
  button->setProperty("Action", "BrowseURL1");
  auto* item = new QAction("&Help", form.get());
  item->setProperty("Action", "BrowseURL1");
  // Has no "Action" property, so BindActions must pass over it and BoundAction gives null.
  auto* unbound = new QPushButton("&Close", form.get());
  BindActions(form.get());
  EXPECT_EQ(forms::BoundAction(button), action);
  EXPECT_EQ(forms::BoundAction(item), action);
  EXPECT_EQ(forms::BoundAction(unbound), nullptr);
  EXPECT_EQ(button->text(), "&Browse URL");

  item->trigger();
  EXPECT_EQ(catcher.opened.size(), 1);
}

TEST_F(BrowseFixture, NameOfNoActionIsAnError) {
  auto* button = new QPushButton(form.get());
  // The list holds only "BrowseURL1". A name without an action must throw, not leave the button
  // silently unbound.
  button->setProperty("Action", "BrowseURL9");
  EXPECT_THROW(BindActions(form.get()), forms::Exception);
}

}  // namespace
