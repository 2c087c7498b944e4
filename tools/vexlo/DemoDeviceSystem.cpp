// What the demo phone holds besides its messages: the system's own files and the address book.
#include <cstdio>
#include <filesystem>

#include "platform/addressbook/AddressBookWriter.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/phone/CallHistoryWriter.h"
#include "tools/vexlo/DemoDeviceParts.h"

namespace demo::detail {

namespace {

// Always returns false, so callers can `return fail(...)`; the message is "what: why", and a null
// error pointer just drops it.
bool fail(std::string* error, const std::string& what, const std::string& why) {
  if (error) *error = what + ": " + why;
  return false;
}

// A symbolic link inside the device; its target is stored as written and need not resolve on
// the host (the time zone points at the phone's own zone file).
bool ensureLink(std::string_view devicePath, const std::string& target, std::string* error) {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  std::filesystem::path link = files.hostPath(devicePath);
  std::error_code ec;
  // symlink_status does not follow the link, so a link whose phone-side target is absent on the
  // host still counts as present; exists() alone would follow it, report false, and create_symlink
  // would then fail on the existing name.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) return true;
  // exists() follows links; any real file or folder already at the path is kept as it is rather
  // than replaced.
  if (std::filesystem::exists(link, ec)) return true;  // a real folder copied from a phone
  // create_symlink fails when the link's folder is missing, so the parent is made first; its
  // result is not checked, because a failure shows up in ec below.
  files.createDirectory(ns::deletingLastPathComponent(devicePath));
  // The target is stored verbatim: "var/mobile" is relative, so "/User" resolves against the
  // device root on the host, while the time zone target stays an absolute phone path.
  std::filesystem::create_symlink(target, link, ec);
  return ec ? fail(error, "cannot create the link " + link.string(), ec.message()) : true;
}

bool ensurePropertyList(std::string_view devicePath, const ns::Dictionary& contents,
                        std::string* error) {
  // An existing file is kept even when its keys differ from contents; only a missing file is
  // written, as an XML property list.
  if (ns::FileManager::defaultManager().fileExists(devicePath)) return true;
  ns::Error failure;
  ns::FileManager::defaultManager().createDirectory(ns::deletingLastPathComponent(devicePath));
  if (ns::PropertyList::write(devicePath, contents, ns::PropertyList::Format::XML, &failure)) {
    return true;
  }
  return fail(error, "cannot write " + std::string(devicePath), failure.localizedDescription());
}

}  // namespace

std::string generatedSenderNumber(int n) {
  char number[16];
  // Zero-pads n to four digits after a fixed prefix, e.g. n = 42 gives "+15552000042" (12
  // characters plus the terminator in a 16-byte buffer).
  std::snprintf(number, sizeof number, "+1555200%04d", n);
  return number;
}

bool writeSystemFiles(std::string* error) {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  // Preferences is made under /var/mobile so that it is also reachable as User/Library/Preferences
  // through the link made below.
  for (const char* folder : {"/tmp", "/var/mobile/Library/Preferences"}) {
    ns::Error failure;
    if (!files.createDirectory(folder, &failure)) {
      return fail(error, std::string("cannot create ") + folder, failure.localizedDescription());
    }
  }
  // The && chain stops at the first failing step, so *error holds that step's message and later
  // files are not attempted.
  return ensureLink("/User", "var/mobile", error) &&
         ensureLink(device::kTimeZoneLinkPath, "/usr/share/zoneinfo/America/New_York", error) &&
         ensurePropertyList(device::kSystemVersionPath,
                            {{"ProductBuildVersion", "21E219"},
                             {"ProductName", "iPhone OS"},
                             {"ProductVersion", "14.4"}},
                            error) &&
         ensurePropertyList(device::kGlobalPreferencesPath,
                            {{"AppleLocale", "en_US"}, {"AppleLanguages", ns::Array{"en-US"}}},
                            error);
}

bool writeAddressBook(std::string_view devicePath, bool withGeneratedSenders, std::string* error) {
  std::string failure;
  auto book = ab::AddressBookWriter::create(devicePath, &failure);
  if (!book) return fail(error, "cannot create the address book", failure);
  book->begin();
  ab::ABRecordID ann = book->addPerson("Ann", "Example");
  // Numbers are typed the way a person would; the address book reader must still match them
  // against the E.164 forms used in messages.
  book->addPhone(ann, "(555) 123-4567", ab::kABMobileLabel);
  book->addPhone(ann, "(555) 987-6543", ab::kABHomeLabel);
  book->addEmail(ann, "ann@example.com", ab::kABHomeLabel);
  ab::ABRecordID bob = book->addPerson("Bob", "Sample", "Sample & Sons");
  book->addPhone(bob, "555.310.0200", ab::kABiPhoneLabel);
  book->addEmail(bob, kBobEmail, ab::kABWorkLabel);
  ab::ABRecordID owner = book->addPerson("Alex", "Owner");
  book->addPhone(owner, "(555) 000-0001", ab::kABMobileLabel);
  // Alex Owner is recorded as the device owner's own card.
  book->setMe(owner);
  if (withGeneratedSenders) {
    static constexpr const char* kFirst[] = {"Maya", "Liam", "Zoe", "Noah", "Iris"};
    static constexpr const char* kLast[] = {"Rivera", "Chen", "Okafor", "Novak", "Lindqvist"};
    for (int n = 0; n < kGeneratedKnownSenders; ++n) {
      // kFirst cycles every sender while kLast advances every five, e.g. n = 7 gives "Zoe Chen";
      // kLast stays in range only while kGeneratedKnownSenders is at most 25.
      ab::ABRecordID person = book->addPerson(kFirst[n % 5], kLast[n / 5]);
      // Uses the same numbering as the generated conversation, so senders 0 to 24 get a card and
      // the rest stay unknown numbers.
      book->addPhone(person, generatedSenderNumber(n), ab::kABMobileLabel);
    }
  }
  // The add calls are not checked one by one; an error is reported at commit, from the database's
  // last message.
  if (!book->commit()) {
    return fail(error, "cannot write the address book", book->database().errorMessage());
  }
  return true;
}

bool writeCallHistory(std::string_view devicePath, std::string* error) {
  std::string failure;
  auto history = phone::CallHistoryWriter::create(devicePath, &failure);
  if (!history) return fail(error, "cannot create the call history", failure);
  const double newYear = newYearInNewYork().secondsSince1970;
  // Offsets are in hours from New Year's midnight in New York, e.g. at(-30.5) is 109,800 seconds
  // earlier, 17:30 on 30 December.
  auto at = [newYear](double hours) { return ns::Date{newYear + hours * 3600}; };
  const phone::CallRecord calls[] = {
      {kAnnNumber, std::nullopt, at(-30.5), 312, true, true, phone::kCallTypePhone},
      {kUnknownNumber, std::nullopt, at(-20), 0, false, false, phone::kCallTypePhone},
      {kBobNumber, std::nullopt, at(-6.25), 95, false, true, phone::kCallTypePhone},
      {kAnnNumber, std::nullopt, at(-1.5), 0, false, false, phone::kCallTypeFaceTimeVideo},
      {"+15558675309", "Pizza Place", at(10.75), 48, true, true, phone::kCallTypePhone},
  };
  // The calls go in between begin and commit; the first failing addCall returns before commit is
  // reached.
  history->begin();
  for (const auto& call : calls) {
    if (!history->addCall(call)) {
      return fail(error, "cannot write the call history", history->database().errorMessage());
    }
  }
  if (!history->commit()) {
    return fail(error, "cannot write the call history", history->database().errorMessage());
  }
  return true;
}

}  // namespace demo::detail
