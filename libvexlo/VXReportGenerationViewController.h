// The report screen: a grouped table on which a report request is named, sorted, given a file
// format and generated, with the earlier reports of the same application listed below,
// previewed and deleted.
//
// Creation: make the screen (grouped style), set hasAttachments and hasMultiMediaAttachments
// where known, then selectedRecords (the request, VXReportRequest.h: its file name, format and
// records are what the screen shows and changes; the rest passes through to the engine),
// appType Messages, and push it. The screen keeps its own copy of the request.
//
// The table data source, delegate, text-field, action-sheet and preview methods are runtime
// methods of the class "VXReportGenerationViewController" (a subclass of UITableViewController),
// so the host calls them as it calls its own and a hook can replace them.
//
// Threads: the screen belongs to the main thread. Generation and the loading of earlier reports
// run on the global queue on copies of what they need; their results are stored on the main
// queue. Notifications may arrive on any thread; the screen answers them on the main queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "libvexlo/VXReportRequest.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITableViewController.h"

// Tags of the older action sheets and alert views the screen shows.
inline constexpr int64_t kVXSortSheetTag = 1322;
inline constexpr int64_t kVXFormatSheetTag = 1323;
inline constexpr int64_t kVXReplaceSheetTag = 1324;
inline constexpr int64_t kVXAttachmentSheetTag = 1325;
inline constexpr int64_t kVXMessageAlertTag = 400;

class VXReportGenerationViewController : public uikit::UITableViewController {
 public:
  static objc::Class* staticClass();
  explicit VXReportGenerationViewController(
      uikit::UITableViewStyle style = uikit::UITableViewStyle::Grouped);
  ~VXReportGenerationViewController() override;

  bool hasAttachments() const { return hasAttachments_; }
  void setHasAttachments(bool value) { hasAttachments_ = value; }
  bool hasMultiMediaAttachments() const { return hasMultiMediaAttachments_; }
  void setHasMultiMediaAttachments(bool value) { hasMultiMediaAttachments_ = value; }
  // The application and the format are the request's own.
  AppType appType() const { return request_.appType; }
  void setAppType(AppType value) { request_.appType = value; }
  FileFormat fileFormat() const { return request_.fileFormat; }
  void setFileFormat(FileFormat value) { request_.fileFormat = value; }
  // The date order the report is written in.
  SortOrder sortOrder() const { return sortOrder_; }
  void setSortOrder(SortOrder value) { sortOrder_ = value; }
  bool sortDesc() const { return sortOrder_ == SortOrder::NewestFirst; }
  // The report request; the setter keeps a copy, so later edits never reach the caller's.
  const ReportRequest& selectedRecords() const { return request_; }
  void setSelectedRecords(const ReportRequest& request) { request_ = request; }
  // Earlier reports by application type code ("0"): arrays of entries, newest first. Nothing
  // until the first load completes.
  const std::optional<ns::Dictionary>& fileRecordsDictionary() const { return reports_; }
  std::shared_ptr<uikit::UITextField> nameTextField() const { return nameField_; }
  const std::optional<std::string>& previewFilePath() const { return previewFilePath_; }
  // The "Generate" button (after the view has loaded).
  std::shared_ptr<uikit::UIBarButtonItem> generateButton() const { return generateButton_; }
  // Between the start of a generation and the storing of its outcome.
  bool isGenerating() const { return generating_; }

  // A one-button alert with the title and message; showError titles it "Error".
  void showMessage(const std::string& title, const std::string& message);
  void showError(const std::string& message);

  // "Generate": checks the name, warns about attachments the format cannot hold and asks before
  // replacing a report, then generates.
  void generateReport(const objc::id& sender);
  // Generation proper, without checks; replace: an existing report of the name is replaced in
  // the same step that puts the new one in place.
  void generateReport(bool replace = false);
  // Removes the named report from the report folder; the completion runs before this returns,
  // with the error or nothing.
  void removeFile(const std::string& fileName,
                  const std::function<void(const std::optional<ns::Error>&)>& completion);

  // (Re)loads the earlier reports in the background and reloads the table.
  void loadPreviousReports();

  // What a row tap does after the common steps (for the sheets' answers too).
  void chooseSortOrder(SortOrder order);
  void chooseFileFormat(FileFormat fileFormat);

 private:
  // Runtime methods, by concern: the screen and its table (VXReportGenerationViewController.cpp),
  // generation (VXReportGenerationFlow.cpp), earlier reports (VXPreviousReports.cpp).
  static void defineScreenMethods(objc::Class* cls);
  static void defineFlowMethods(objc::Class* cls);
  static void definePreviousReportsMethods(objc::Class* cls);

  std::shared_ptr<VXReportGenerationViewController> me() {
    return std::static_pointer_cast<VXReportGenerationViewController>(self());
  }
  void viewDidLoadNow();
  std::shared_ptr<uikit::UITableViewCell> cellFor(int64_t section, int64_t row);
  std::string headerFor(int64_t section) const;
  std::string footerFor(int64_t section) const;
  void didSelect(int64_t section, int64_t row);
  void nameFieldChanged();
  void showRequestName();
  void reloadTable();
  void updateGenerateButton();
  void askSortOrder();
  void askFileFormat();
  void answerSheet(int64_t tag, int64_t buttonIndex, int64_t cancelIndex);
  void settingsChanged();
  void observeNotifications();
  void stopObservingSettings();

  // Generation (VXReportGenerationFlow.cpp).
  void checkAndGenerate();
  void continueAfterWarning();
  void askToReplace(const std::string& fileName);
  void startGeneration(bool replace);
  void generationEnded(const std::string& generatedName, const std::optional<std::string>& path,
                       const std::optional<ns::Error>& error);
  std::string targetFileName() const;
  void presentSheet(const std::string& title, int64_t tag, const std::string& actionTitle,
                    std::function<void()> action);

  // Earlier reports (VXPreviousReports.cpp).
  const ns::Array* reportsInSection(int64_t section) const;
  void storeLoadedReports(uint64_t load, const ns::Dictionary& listing);
  void deleteReport(int64_t section, int64_t row);
  void previewReport(int64_t section, int64_t row);

  bool hasAttachments_ = false;
  bool hasMultiMediaAttachments_ = false;
  SortOrder sortOrder_ = SortOrder::OldestFirst;
  ReportRequest request_;
  std::optional<ns::Dictionary> reports_;
  std::shared_ptr<uikit::UITextField> nameField_;
  std::optional<std::string> previewFilePath_;
  std::shared_ptr<uikit::UIBarButtonItem> generateButton_;
  bool generating_ = false;
  // The name field holds a name (the Generate button's other condition).
  bool nameGiven_ = true;
  // The screen's own formatter for the report dates: the shared one is reconfigured by the
  // report writers on the generation thread.
  ns::DateFormatter dateFormatter_;
  ns::ObserverToken fileFormatObserver_, dateSortObserver_, deletedObserver_;
  // Bumped by every load, so that a slower earlier load never overwrites a later one.
  uint64_t loadGeneration_ = 0;
};
