// From "Generate" to a report on disk: the name check, the attachment warning, the replace
// prompt, generation on the global queue, and the bookkeeping afterwards.
#include <cctype>

#include "libvexlo/VXLog.h"
#include "libvexlo/VXReportGenerationRules.h"
#include "libvexlo/VXReportGenerationScreen.h"
#include "libvexlo/VXReportGenerationViewController.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VXReportsRecordSource.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsHud.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/uikit/UIAlertController.h"

using uikit::UIAlertAction;
using uikit::UIAlertActionStyle;
using uikit::UIAlertController;
using uikit::UIAlertControllerStyle;
using VXReportScreen::localized;

namespace {

// Uppercases byte by byte in the C locale; the unsigned char cast keeps bytes above 127 from
// reaching toupper as negative values. For example "csv" gives "CSV".
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Goes through the runtime selector rather than calling checkAndGenerate directly, so a subclass's
// "generateReport:" takes part.
void VXReportGenerationViewController::generateReport(const objc::id& sender) {
  objc::send(self(), "generateReport:", {objc::box(sender)});
}

// Replacing an existing file skips straight to generation; a new file goes through the
// "generateReport" selector, which calls startGeneration(false).
void VXReportGenerationViewController::generateReport(bool replace) {
  if (replace) {
    startGeneration(true);
  } else {
    objc::send(self(), "generateReport");
  }
}

std::string VXReportGenerationViewController::targetFileName() const {
  // The name the report will be written under: a name that already ends in the format's
  // extension does not get it twice.
  return VexloUtils::reportFileName(request_.fileName.value_or(""), request_.fileFormat);
}

void VXReportGenerationViewController::checkAndGenerate() {
  // While a report is being written the button is disabled, and a second tap that still arrives is
  // ignored here.
  if (generating_) return;
  // The typed name becomes a file name: it must stay inside the report folder.
  const std::string name = VXTrimmedReportName(request_.fileName.value_or(""));
  if (auto problem = VXReportNameProblem(name)) {
    showError(localized(*problem));
    return;
  }
  // The trimmed name is stored and shown, so the field and the file name agree.
  request_.fileName = name;
  if (nameField_) nameField_->setText(name);

  // Without attachments no format can lose anything, so there is no warning.
  if (!hasAttachments_) {
    continueAfterWarning();
    return;
  }
  const std::string extension = upper(VXFileExtensionForFormat(request_.fileFormat));
  std::string warning;
  // A PDF can hold images, so it warns only when audio or video may be present; every other format
  // warns whenever there are attachments at all.
  if (request_.fileFormat == FileFormat::PDF) {
    if (hasMultiMediaAttachments_) {
      warning = ns::stringWithFormat(
          localized("Your selection may contains audio/video files, which cannot be imported to "
                    "'%@' file format. Do you want to continue?"),
          extension);
    }
  } else {
    warning = ns::stringWithFormat(
        localized("Your selection may contains image/audio/video files, which cannot be imported "
                  "to '%@' file format. Do you want to continue?"),
        extension);
  }
  // A PDF whose attachments are only images reaches this point with no warning text.
  if (warning.empty()) {
    continueAfterWarning();
    return;
  }
  // The sheet holds the screen weakly: a choice made after the screen is gone does nothing.
  presentSheet(warning, kVXAttachmentSheetTag, localized("Continue"),
               [weak = objc::Weak<VXReportGenerationViewController>(me())] {
                 if (auto screen = weak.get()) screen->continueAfterWarning();
               });
}

void VXReportGenerationViewController::continueAfterWarning() {
  // The name checked here already carries the format's extension, so it is the exact file the
  // report would overwrite.
  const std::string fileName = targetFileName();
  VXLogInfo("Checking file '%@' exists or not.", fileName);
  if (!VexloUtils::isFileAlreadyExists(fileName, request_.appType)) {
    generateReport(false);
  } else {
    askToReplace(fileName);
  }
}

void VXReportGenerationViewController::askToReplace(const std::string& fileName) {
  const std::string title = ns::stringWithFormat(
      "'%@' %@", fileName, localized("already exists. Do you want to replace it?"));
  presentSheet(title, kVXReplaceSheetTag, localized("Replace"),
               [weak = objc::Weak<VXReportGenerationViewController>(me())] {
                 if (auto screen = weak.get()) screen->generateReport(true);
               });
}

void VXReportGenerationViewController::presentSheet(const std::string& title, int64_t tag,
                                                    const std::string& actionTitle,
                                                    std::function<void()> action) {
  // The legacy sheet has no per-button closure: its answer comes back through
  // "actionSheet:clickedButtonAtIndex:", where the tag set here picks what answerSheet does, so
  // action is not used on this path.
  if (!VexloUtils::hasAlertControllers()) {
    auto sheet = std::make_shared<uikit::UIActionSheet>(title, self(), localized("Cancel"),
                                                        actionTitle, std::vector<std::string>{});
    sheet->setTag(tag);
    sheet->show();
    return;
  }
  // On the alert-controller path the chosen action runs the closure; Cancel has no handler and so
  // changes nothing.
  auto sheet = UIAlertController::make(title, "", UIAlertControllerStyle::ActionSheet);
  sheet->addAction(UIAlertAction::make(actionTitle, UIAlertActionStyle::Destructive,
                                       [action = std::move(action)](auto&) { action(); }));
  sheet->addAction(UIAlertAction::make(localized("Cancel"), UIAlertActionStyle::Cancel));
  presentViewController(sheet, true);
}

void VXReportGenerationViewController::startGeneration(bool replace) {
  // One generation at a time: the writers share the process's date formatter.
  if (generating_) return;
  // The flag and the disabled button are set before anything else, so taps during generation find
  // the screen busy.
  generating_ = true;
  updateGenerateButton();
  VexloUtils::showHud(localized("Generating"), std::string("Please wait..."), me());

  // The generation works on its own copy of the request; the screen may change its own
  // meanwhile. The block keeps the screen until the outcome is stored.
  ReportRequest request = request_;
  // The name and sort order are taken now: the completion reports under the name that was
  // generated, even if the field changes meanwhile.
  const std::string name = request.fileName.value_or("");
  const SortOrder order = sortOrder_;
  // The block holds the screen strongly until generationEnded has run on the main queue.
  dispatch::globalQueue().async([screen = me(), request, name, order, replace]() mutable {
    // Sorting happens here, off the main queue: a plain array is reordered directly, a counted
    // source yields a date-ordered view of itself, and any other records pass through as they are.
    if (const ns::Array* records = request.records.array()) {
      request.records = VXRecordsInDateOrder(*records, order);
    } else if (auto counted = request.records.objectAs<VXCountedRecordSource>()) {
      request.records = ns::Value(
          std::shared_ptr<ns::Object>(counted->inDateOrder(order == SortOrder::NewestFirst)));
    }
    std::optional<std::string> path;
    std::optional<ns::Error> error;
    // The callbacks write locals that are read right after the call, so only callbacks made before
    // saveReport returns count.
    VexloUtils::saveReport(
        request, replace ? VexloUtils::ReportSaving::Replace : VexloUtils::ReportSaving::CreateNew,
        [&](const std::string& written) { path = written; },
        [&](const ns::Error& failure) { error = failure; });
    // If neither callback ran, the outcome still becomes a failure rather than silence.
    if (!path && !error) {
      error = ns::Error::withMessage(VXErrorUnableToCreate, "The report could not be written.");
    }
    // Everything the screen touches next happens on the main queue.
    dispatch::mainQueue().async(
        [screen, name, path, error] { screen->generationEnded(name, path, error); });
  });
}

void VXReportGenerationViewController::generationEnded(const std::string& generatedName,
                                                       const std::optional<std::string>& path,
                                                       const std::optional<ns::Error>& error) {
  // The button becomes usable again whatever the outcome.
  generating_ = false;
  updateGenerateButton();
  if (!path) {
    // The engine's own words, where it gave some, say more than the generic sentence.
    std::string message = error ? error->underlyingMessage() : std::string();
    if (message.empty() && error) message = error->localizedDescription();
    VXLogError("Unable to generate the report '%@'. Error: %@", generatedName, message);
    // The error is shown only after the progress overlay is gone, and only if the screen still
    // exists.
    objc::Weak<VXReportGenerationViewController> weak(me());
    VexloUtils::hideHud([weak, message] {
      if (auto screen = weak.get()) screen->showError(message);
    });
    return;
  }
  VexloUtils::hideHud();
  VXLogInfo("Report save to %@", *path);
  // The list becomes present but empty: with no report sections the table shows the criteria
  // alone, not the loading row, until loadPreviousReports fills it again.
  reports_ = ns::Dictionary{};
  // The next proposal drops a trailing " - N" from the saved name before defaultFileName builds
  // the new name; "Chat - 2" starts again from "Chat".
  request_.fileName = VexloUtils::defaultFileName(VXNextReportBaseName(generatedName),
                                                  request_.appType, request_.fileFormat);
  reloadTable();
  loadPreviousReports();
}

void VXReportGenerationViewController::removeFile(
    const std::string& fileName,
    const std::function<void(const std::optional<ns::Error>&)>& completion) {
  std::optional<ns::Error> error;
  if (VXReportNameProblem(fileName)) {
    // A listed name never has one; anything else must not reach outside the report folder.
    error = ns::Error::withMessage(VXErrorInvalidFileName, "Invalid file name.");
    VXLogError("Error while deleting file %@. Error: %@", fileName, error->localizedDescription());
  } else {
    // Only a name that passed the check is joined to the app type's report folder.
    const std::string path =
        ns::appendingPathComponent(VexloUtils::defaultLocation(request_.appType), fileName);
    ns::Error failure;
    if (!ns::FileManager::defaultManager().removeItem(path, &failure)) {
      error = failure;
      VXLogError("Error while deleting file %@. Error: %@", path, failure.localizedDescription());
    }
  }
  // The completion gets no error on success and is called synchronously on both paths.
  if (completion) completion(error);
}

void VXReportGenerationViewController::defineFlowMethods(objc::Class* cls) {
  using objc::Args;
  using objc::id;
  // The runtime entry points are thin: each does nothing when the receiver is not this screen.
  cls->define("generateReport:", [](const id& self, std::string_view, const Args&) {
    if (auto screen = std::dynamic_pointer_cast<VXReportGenerationViewController>(self))
      screen->checkAndGenerate();
    return ns::Value();
  });
  cls->define("generateReport", [](const id& self, std::string_view, const Args&) {
    if (auto screen = std::dynamic_pointer_cast<VXReportGenerationViewController>(self))
      screen->startGeneration(false);
    return ns::Value();
  });
  cls->define("removeFile:completion:", [](const id& self, std::string_view, const Args& args) {
    auto screen = std::dynamic_pointer_cast<VXReportGenerationViewController>(self);
    if (!screen) return ns::Value();
    // The second argument is the caller's completion block; it receives the error's description,
    // or a null value on success.
    ns::Value block = args.size() > 1 ? args[1] : ns::Value();
    screen->removeFile(
        args.empty() ? "" : args[0].description(), [block](const std::optional<ns::Error>& error) {
          objc::callBlock(block, {error ? ns::Value(error->localizedDescription()) : ns::Value()});
        });
    return ns::Value();
  });
}
