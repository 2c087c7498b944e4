// A throw-away device folder for the message store and contact tests: a Messages process on a
// given system version, with sms.db and AddressBook.sqlitedb written in the phone's schemas.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "libvexlo/VexloUtilsContactsIndex.h"
#include "platform/addressbook/AddressBookWriter.h"
#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

namespace vexlo_test {

class TestDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/vexlo-msg-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    startProcess(device::kMessages, "14.4");
    VexloUtils::setCurrentContactsIndex(nullptr);
    previousSink_ = ns::log::setSink([this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      logLines_.emplace_back(line);
    });
  }

  void TearDown() override {
    ns::log::setSink(previousSink_);
    VexloUtils::setCurrentContactsIndex(nullptr);
    std::filesystem::remove_all(root_);
  }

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
  ck::MessageDatabaseWriter& sms(ck::DateUnit unit = ck::DateUnit::Nanoseconds) {
    if (!sms_) sms_ = ck::MessageDatabaseWriter::create(ck::kMessageDatabasePath, unit);
    return *sms_;
  }

  std::vector<std::string> logLines() {
    std::lock_guard lock(logMutex_);
    return logLines_;
  }
  bool logged(std::string_view part) {
    for (const std::string& line : logLines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::string hostPath(std::string_view devicePath) {
    return ns::FileManager::defaultManager().hostPath(devicePath);
  }

  std::string root_;
  std::unique_ptr<ab::AddressBookWriter> book_;
  std::unique_ptr<ck::MessageDatabaseWriter> sms_;

 private:
  ns::log::Sink previousSink_;
  std::mutex logMutex_;
  std::vector<std::string> logLines_;  // guarded by logMutex_
};

}  // namespace vexlo_test
