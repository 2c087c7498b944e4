// A throw-away device folder for the message store and contact tests: a Messages process on a
// given system version, with sms.db and AddressBook.sqlitedb written in the phone's schemas.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libvexlo/VexloUtilsContactsIndex.h"
#include "platform/addressbook/AddressBookWriter.h"
#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/device/Process.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LogCapture.h"

namespace vexlo_test {

class TestDevice : public ::testing::Test {
 protected:
  // Each test starts on a fresh device folder with no contacts index left over from an earlier
  // test. The log capture starts last, so the lines a test checks come from the test itself.
  void SetUp() override {
    device_.emplace();
    root_ = device_->folder();
    VexloUtils::setCurrentContactsIndex(nullptr);
    log_.emplace();
  }

  // Undone in reverse order. The capture stops, the index is cleared so the next test cannot reuse
  // one built over this device's book, and the folder is removed last.
  void TearDown() override {
    log_.reset();
    VexloUtils::setCurrentContactsIndex(nullptr);
    device_.reset();
  }

  // A failed start ends only this helper, since ASSERT in a void function returns from that
  // function; the calling test goes on unless it checks HasFatalFailure().
  void startProcess(const std::string& bundle, const std::string& version) {
    device::ProcessOptions options;
    options.bundleIdentifier = bundle;
    options.systemVersion = version;
    ns::Error error;
    ASSERT_TRUE(device::Process::start(root_, options, &error)) << error.description();
  }

  ab::AddressBookWriter& book() {
    if (!book_) book_ = ab::AddressBookWriter::create();
    return *book_;
  }
  // Created on the first call, and the unit counts only then. A test that needs a database in
  // seconds must reset sms_ before calling this again.
  ck::MessageDatabaseWriter& sms(ck::DateUnit unit = ck::DateUnit::Nanoseconds) {
    if (!sms_) sms_ = ck::MessageDatabaseWriter::create(ck::kMessageDatabasePath, unit);
    return *sms_;
  }

  // Empty when no capture runs, that is, outside SetUp to TearDown.
  std::vector<std::string> logLines() { return log_ ? log_->lines() : std::vector<std::string>{}; }
  bool logged(std::string_view part) {
    for (const std::string& line : logLines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::string hostPath(std::string_view devicePath) {
    return ns::FileManager::defaultManager().hostPath(devicePath);
  }

  std::optional<device::TemporaryDevice> device_;  // a Messages process on 14.4
  std::string root_;
  // Made on first use by book() and sms(). Resetting sms_ destroys the test's writer before the
  // test touches the database file.
  std::unique_ptr<ab::AddressBookWriter> book_;
  std::unique_ptr<ck::MessageDatabaseWriter> sms_;

 private:
  std::optional<ns::log::LogCapture> log_;
};

}  // namespace vexlo_test
