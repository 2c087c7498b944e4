// The report screen's earlier reports: loading them newest first, previewing one, and deleting
// one with swipe-to-delete.
#include <algorithm>
#include <vector>

#include "libvexlo/VXLog.h"
#include "libvexlo/VXReportGenerationViewController.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Format.h"
#include "platform/quicklook/QLPreviewController.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UINavigationController.h"

namespace {

// Every extension's entries in one array, newest first; entries without a date go last.
ns::Array newestFirst(const ns::Dictionary& byExtension) {
  // Lists that are not arrays are skipped; the entries of every array are pooled before sorting.
  std::vector<ns::Value> entries;
  for (const auto& [extension, list] : byExtension) {
    if (const ns::Array* items = list.array())
      entries.insert(entries.end(), items->begin(), items->end());
  }
  auto created = [](const ns::Value& entry) {
    const ns::Dictionary* fields = entry.dictionary();
    const ns::Value* date = fields ? fields->get(NSFileCreationDate) : nullptr;
    return date ? date->date() : std::nullopt;
  };
  // Dated entries come before undated ones, with later dates first. stable_sort keeps the listing
  // order among undated entries and among equal dates. Example: entries created at 5, at none and
  // at 9 sort as 9, 5, none.
  std::stable_sort(entries.begin(), entries.end(), [&](const ns::Value& a, const ns::Value& b) {
    auto left = created(a);
    auto right = created(b);
    // When either date is missing, a goes first only if it has a date and b does not; two undated
    // entries compare equal.
    if (!left || !right) return left.has_value() && !right.has_value();
    return *left > *right;
  });
  return ns::Array(std::move(entries));
}

// Gives "" when the entry is not a dictionary, or when the key is missing or not a string.
std::string stringAt(const ns::Value& entry, const char* key) {
  const ns::Dictionary* fields = entry.dictionary();
  const ns::Value* value = fields ? fields->get(key) : nullptr;
  return value && value->string() ? *value->string() : "";
}

}  // namespace

// Section 0 holds no reports; section s shows the list stored under the decimal key of s - 1, so
// section 2 reads key "1". Null when nothing is loaded yet, when the section is below 1, or when
// the key holds no array.
const ns::Array* VXReportGenerationViewController::reportsInSection(int64_t section) const {
  if (!reports_ || section < 1) return nullptr;
  const ns::Value* reports = reports_->get(std::to_string(section - 1));
  return reports ? reports->array() : nullptr;
}

void VXReportGenerationViewController::loadPreviousReports() {
  // Each load takes a new generation number, so a result that arrives after a newer load began is
  // dropped in storeLoadedReports.
  const uint64_t load = ++loadGeneration_;
  // The screen is held weakly, so a screen closed during the listing never receives the result.
  objc::Weak<VXReportGenerationViewController> weak(me());
  // The app type is copied on the calling thread before the listing runs on a background queue.
  dispatch::globalQueue().async([weak, load, appType = appType()] {
    ns::Dictionary loaded;
    for (const auto& [type, byExtension] : VexloUtils::allAppSpecificGeneratedReports(appType)) {
      const ns::Dictionary* lists = byExtension.dictionary();
      // Each report type maps to one newest-first array; a type whose value is not a dictionary
      // gets an empty array.
      loaded.set(type, newestFirst(lists ? *lists : ns::Dictionary{}));
    }
    // The result is handed back on the main queue, where it is stored and the table reloaded.
    dispatch::mainQueue().async([weak, load, loaded] {
      if (auto screen = weak.get()) screen->storeLoadedReports(load, loaded);
    });
  });
}

void VXReportGenerationViewController::storeLoadedReports(uint64_t load,
                                                          const ns::Dictionary& listing) {
  // A later load is under way, or already stored: this one is out of date.
  if (load != loadGeneration_) return;
  // The whole listing is replaced, not merged, before the table reloads.
  reports_ = listing;
  reloadTable();
}

void VXReportGenerationViewController::previewReport(int64_t section, int64_t row) {
  const ns::Array* reports = reportsInSection(section);
  // Out-of-range rows and sections with no loaded list are ignored.
  if (!reports || row < 0 || static_cast<size_t>(row) >= reports->size()) return;
  // Only the entry's "name" is kept; the preview data source joins it to the Messages report
  // folder.
  previewFilePath_ = stringAt((*reports)[static_cast<size_t>(row)], "name");
  // The preview is presented straight away, without the progress display: two presentations
  // on the same screen would race, and the preview is up at once anyway.
  auto preview = std::make_shared<quicklook::QLPreviewController>();
  preview->setDataSource(self());
  preview->setDelegate(self());
  auto navigation = navigationController();
  // The navigation controller presents the preview when the screen has one, and the screen itself
  // does otherwise.
  std::shared_ptr<uikit::UIViewController> presenter =
      navigation ? std::static_pointer_cast<uikit::UIViewController>(navigation) : me();
  // A preview that could not be presented leaves no path behind for the data source.
  if (!presenter->presentViewController(preview, true)) previewFilePath_.reset();
}

void VXReportGenerationViewController::deleteReport(int64_t section, int64_t row) {
  const ns::Array* reports = reportsInSection(section);
  if (!reports || row < 0 || static_cast<size_t>(row) >= reports->size()) return;
  // The entry is copied, and its name, path and key are captured by value, because the list may be
  // replaced before the removal finishes.
  const ns::Value entry = (*reports)[static_cast<size_t>(row)];
  const std::string name = stringAt(entry, "name");
  const std::string path = stringAt(entry, "path");
  const std::string key = std::to_string(section - 1);
  objc::Weak<VXReportGenerationViewController> weak(me());
  // On failure the error is logged and shown, and the list stays as it is.
  removeFile(name, [weak, name, path, key](const std::optional<ns::Error>& error) {
    auto screen = weak.get();
    if (!screen) return;
    if (error) {
      VXLogError("Error while deleting file %@. Error: %@", name, error->localizedDescription());
      screen->showError(error->localizedDescription());
      return;
    }
    // The stored list and the table are changed only on the main queue.
    dispatch::mainQueue().async([weak, path, key] {
      auto screen = weak.get();
      if (!screen || !screen->reports_) return;
      // The list may have been reloaded since the swipe: the row is found by its path.
      const ns::Value* stored = screen->reports_->get(key);
      const ns::Array* list = stored ? stored->array() : nullptr;
      if (!list) return;
      auto found = std::find_if(list->begin(), list->end(),
                                [&](const ns::Value& e) { return stringAt(e, "path") == path; });
      if (found == list->end()) return;
      const int64_t row = found - list->begin();
      // The row is removed from a copy. The copy then replaces the stored list, or, when it is
      // empty, its key is removed.
      ns::Array remaining = *list;
      remaining.mutableItems().erase(remaining.mutableItems().begin() + row);
      // The reports of type t are listed in section t + 1.
      const int64_t section = std::stoll(key) + 1;
      auto table = screen->tableView();
      // The row delete and the list change sit inside one update batch, so the table's counts
      // match the stored list when the batch ends. An emptied list also removes its section.
      table->beginUpdates();
      table->deleteRowsAtIndexPaths({{section, row}}, uikit::UITableViewRowAnimation::Automatic);
      if (remaining.empty()) {
        screen->reports_->remove(key);
        table->deleteSections({section}, uikit::UITableViewRowAnimation::Automatic);
      } else {
        screen->reports_->set(key, remaining);
      }
      table->endUpdates();
    });
  });
}

void VXReportGenerationViewController::definePreviousReportsMethods(objc::Class* cls) {
  using objc::Args;
  using objc::id;
  using Screen = VXReportGenerationViewController;
  // Each selector finds the screen by casting self; when self is not such a screen, the call does
  // nothing and returns an empty value or false.
  auto screenOf = [](const id& self) { return std::dynamic_pointer_cast<Screen>(self); };
  // A row counts as a report row only when its index path parses, it lies in section 1 or above,
  // and a listing is loaded; section 0 is never editable.
  auto isReportRow = [](const std::shared_ptr<Screen>& screen, const ns::Value& pathValue) {
    auto path = uikit::indexPathIn(pathValue);
    return screen && path && path->section >= 1 && screen->reports_.has_value();
  };
  cls->define("loadPreviousReports", [screenOf](const id& self, std::string_view, const Args&) {
    if (auto screen = screenOf(self)) screen->loadPreviousReports();
    return ns::Value();
  });
  cls->define(
      "tableView:canEditRowAtIndexPath:",
      [screenOf, isReportRow](const id& self, std::string_view, const Args& args) {
        // args[1] is the index path; a missing argument counts as no report row.
        return ns::Value(isReportRow(screenOf(self), args.size() > 1 ? args[1] : ns::Value()));
      });
  cls->define(
      "tableView:editingStyleForRowAtIndexPath:",
      [screenOf, isReportRow](const id& self, std::string_view, const Args& args) {
        const bool report = isReportRow(screenOf(self), args.size() > 1 ? args[1] : ns::Value());
        // The editing style is returned as its integer value: Delete for report rows, None
        // elsewhere.
        return ns::Value(static_cast<int64_t>(report ? uikit::UITableViewCellEditingStyle::Delete
                                                     : uikit::UITableViewCellEditingStyle::None));
      });
  cls->define("tableView:commitEditingStyle:forRowAtIndexPath:",
              [screenOf, isReportRow](const id& self, std::string_view, const Args& args) {
                auto screen = screenOf(self);
                const ns::Value pathValue = args.size() > 2 ? args[2] : ns::Value();
                // Here args[1] is the editing style and args[2] is the index path; only a delete
                // on a report row removes anything.
                const bool deleting =
                    args.size() > 1 &&
                    args[1].integerValue() ==
                        static_cast<int64_t>(uikit::UITableViewCellEditingStyle::Delete);
                if (deleting && isReportRow(screen, pathValue)) {
                  auto path = uikit::indexPathIn(pathValue);
                  // The path was already parsed in isReportRow, and deleteReport checks the row
                  // against the list again.
                  screen->deleteReport(path->section, path->row);
                }
                return ns::Value();
              });
  cls->define("numberOfPreviewItemsInPreviewController:",
              [](const id&, std::string_view, const Args&) { return ns::Value(1); });
  cls->define("previewController:previewItemAtIndex:",
              [screenOf](const id& self, std::string_view, const Args&) {
                auto screen = screenOf(self);
                // Without a chosen report, the item is an empty value.
                if (!screen || !screen->previewFilePath_) return ns::Value();
                // The Messages report folder, where every report of the screen lies.
                return ns::Value(ns::appendingPathComponent(
                    VexloUtils::defaultLocation(AppType::Messages), *screen->previewFilePath_));
              });
  cls->define("previewControllerDidDismiss:",
              [screenOf](const id& self, std::string_view, const Args&) {
                // Dismissal clears the chosen report, so no stale path is served later.
                if (auto screen = screenOf(self)) screen->previewFilePath_.reset();
                return ns::Value();
              });
}
