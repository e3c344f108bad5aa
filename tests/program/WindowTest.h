#pragma once
// What the window tests share: a fresh working folder with its own
// Contacts.txt, both windows built as start-up builds them, and a recorder
// that sees (and closes) every message box.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "StandinLog.h"

struct BoxSeen {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  bool okIsDefault = false;
  bool okIsEscape = false;
  bool modal = false;
  int textLines = 0;    // lines of the font that the text's label takes
  QPoint centre;        // of the box's frame
  QPoint screenCentre;  // of the available area of its screen
  int buttonOffset = 0;  // of the first button's centre from the box's centre, across
};

class WindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds Form1 and Form2 (Form1 running its create handler) and shows the
  // main window.
  void Start();

  void WriteContacts(const std::string& bytes);
  std::string ReadContacts() const;
  std::filesystem::path ContactsPath() const { return dir_ / "Contacts.txt"; }

  std::vector<std::string> RecipientItems() const;

  std::vector<BoxSeen> boxes_;
  standin::ScopedLog log_;

 private:
  std::filesystem::path dir_;
  std::filesystem::path oldDir_;
};
