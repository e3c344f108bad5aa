#pragma once
// The main menu's behaviours: automatic access letters on each level, and
// the update of bound actions when a drop-down opens.
class QMenu;
class QMenuBar;
class QWidget;

namespace forms {

// Gives the entries of one level their automatic access letters
// (forms::AutoHotkeys), changing their captions in place.
void RethinkHotkeys(QMenuBar* bar);
void RethinkHotkeys(QMenu* menu);

// Makes `bar` a main menu with automatic access letters: the bar's entries
// get theirs now and again whenever an entry is added or changed; each
// drop-down, each time it opens and before it is shown, first updates the
// actions its items are bound to (the items take on their enabled state),
// then gives its entries their letters.
void SetupMainMenu(QMenuBar* bar);

}  // namespace forms
