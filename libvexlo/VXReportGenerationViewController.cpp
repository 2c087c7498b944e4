// The report screen itself: its lifecycle, the criteria section, the name field, the sort and
// format choices, the settings and deletion notifications and the message alert.
#include "libvexlo/VXReportGenerationViewController.h"

#include "companion/KBUtils.h"
#include "libvexlo/VXReportGenerationCells.h"
#include "libvexlo/VXReportGenerationScreen.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VXReportsRecordSource.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloUtilsHud.h"
#include "libvexlo/VexloUtilsImages.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TextCase.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UINavigationController.h"

using uikit::UIAlertAction;
using uikit::UIAlertActionStyle;
using uikit::UIAlertController;
using uikit::UIAlertControllerStyle;
using VXReportScreen::localized;

// The class is registered once, with the lifecycle and table methods, the generation flow and the
// earlier-reports methods all defined before any instance uses it.
objc::Class* VXReportGenerationViewController::staticClass() {
  static objc::Class* cls = [] {
    uikit::registerClasses();
    objc::Class* c =
        objc::registerClass("VXReportGenerationViewController", "UITableViewController");
    defineScreenMethods(c);
    defineFlowMethods(c);
    definePreviousReportsMethods(c);
    return c;
  }();
  return cls;
}

// Earlier reports show their creation date in medium date and short time style, with relative
// words for nearby days.
VXReportGenerationViewController::VXReportGenerationViewController(uikit::UITableViewStyle style)
    : UITableViewController(style, staticClass()) {
  dateFormatter_.setTimeStyle(ns::DateFormatter::Style::Short);
  dateFormatter_.setDateStyle(ns::DateFormatter::Style::Medium);
  dateFormatter_.setDoesRelativeDateFormatting(true);
}

// Each of the three observers added in observeNotifications is removed with the screen.
VXReportGenerationViewController::~VXReportGenerationViewController() {
  auto& center = ns::NotificationCenter::defaultCenter();
  center.removeObserver(fileFormatObserver_);
  center.removeObserver(dateSortObserver_);
  center.removeObserver(deletedObserver_);
}

// ---- Lifecycle --------------------------------------------------------------------------------

void VXReportGenerationViewController::viewDidLoadNow() {
  setTitle(localized("Generate Report"));
  // The sort order starts from the settings, not from an earlier choice on this screen.
  sortOrder_ = VexloSettings::sharedSettings().msgDefaultDateSortOrder();
  // The button's selector leads to checkAndGenerate, the full checked path.
  generateButton_ = uikit::UIBarButtonItem::withTitle(
      localized("Generate"), uikit::UIBarButtonItemStyle::Plain, self(), "generateReport:");
  navigationItem()->setRightBarButtonItem(generateButton_);
  // The button stays disabled until the name field has text.
  updateGenerateButton();
  observeNotifications();
  VXRegisterReportGenerationCells(*tableView());
  loadPreviousReports();
}

void VXReportGenerationViewController::observeNotifications() {
  auto& center = ns::NotificationCenter::defaultCenter();
  objc::Weak<VXReportGenerationViewController> weak(me());
  // Whatever thread posts, the screen answers on the main queue.
  auto forward = [weak](const char* selector) {
    return [weak, selector](const ns::Notification&) {
      dispatch::mainQueue().async([weak, selector] {
        if (auto screen = weak.get()) objc::send(screen, selector, {ns::Value()});
      });
    };
  };
  fileFormatObserver_ = center.addObserver(kVexloFileFormatChangedNotification,
                                           forward("handleFileFormatChangedNotification:"));
  // A sort change goes to the same handler as a format change, since settingsChanged rereads both.
  dateSortObserver_ = center.addObserver(kVexloDateSortChangedNotification,
                                         forward("handleFileFormatChangedNotification:"));
  deletedObserver_ = center.addObserver(kVexloReportFileDeletedNotification,
                                        forward("handleReportDeletedNotification:"));
}

// After a memory warning the settings no longer reach the screen, but deletions made elsewhere
// still do: a list showing reports that are gone would offer to open and delete them.
void VXReportGenerationViewController::stopObservingSettings() {
  auto& center = ns::NotificationCenter::defaultCenter();
  center.removeObserver(fileFormatObserver_);
  center.removeObserver(dateSortObserver_);
  // The tokens are cleared so they no longer name the removed observers.
  fileFormatObserver_ = dateSortObserver_ = {};
}

void VXReportGenerationViewController::settingsChanged() {
  // The format comes back to the settings' default; unlike chooseFileFormat, the name is left as
  // the request holds it.
  request_.fileFormat = VexloUtils::defaultFileFormat();
  sortOrder_ = VexloSettings::sharedSettings().msgDefaultDateSortOrder();
  reloadTable();
}

// ---- Table ------------------------------------------------------------------------------------

std::shared_ptr<uikit::UITableViewCell> VXReportGenerationViewController::cellFor(int64_t section,
                                                                                  int64_t row) {
  auto table = tableView();
  if (section == 0) {
    auto cell = table->dequeueReusableCellWithIdentifier(kVXCriteriaCellIdentifier);
    if (!cell) return nullptr;
    cell->setSelectionStyle(uikit::UITableViewCellSelectionStyle::Blue);
    cell->setAccessoryType(uikit::UITableViewCellAccessoryType::DisclosureIndicator);
    // Reused cells may carry detail text from another row, so it is cleared before each row sets
    // its own.
    cell->detailTextLabel()->setText("");
    // Row 0 is the name, row 1 the sort order, and any later row the file format.
    switch (row) {
      case 0: {
        cell->textLabel()->setText(localized("Name"));
        if (!nameField_) {
          nameField_ = std::make_shared<uikit::UITextField>();
          nameField_->setAutocorrection(false);
          nameField_->setTextColor(uikit::Color::grayColor());
          nameField_->setTextAlignment(graphics::NSTextAlignment::Right);
          nameField_->setReturnKeyType(uikit::UIReturnKeyType::Done);
          nameField_->setClearButtonMode(uikit::UITextFieldViewMode::WhileEditing);
          nameField_->setDelegate(self());
          nameField_->addTarget(self(), "textFieldDidChange:", uikit::UIControlEventEditingChanged);
        }
        // A reloaded table may hand row 0 another cell: the field goes with the row.
        if (nameField_->superview() != cell) cell->addSubview(nameField_);
        showRequestName();
        cell->setSelectionStyle(uikit::UITableViewCellSelectionStyle::None);
        // The field starts 100 points in and leaves 35 at the right; for a 320-point cell it is
        // 185 wide.
        nameField_->setFrame(uikit::CGRect::make(100, 7, cell->frame().size.width - 135, 30));
        break;
      }
      case 1:
        cell->textLabel()->setText(localized("Sort By"));
        cell->detailTextLabel()->setText(
            ns::stringWithFormat("Date, %@", localized(sortDesc() ? "Desc" : "Asc")));
        break;
      default:
        cell->textLabel()->setText(localized("File Format"));
        cell->detailTextLabel()->setText(VXFileFormatName(request_.fileFormat));
        break;
    }
    return cell;
  }
  // Until the earlier reports are loaded, the only row past the criteria is the loading row.
  if (!reports_) {
    auto cell = table->dequeueReusableCellWithIdentifier(kVXLoadingCellIdentifier);
    if (cell) cell->setAccessoryType(uikit::UITableViewCellAccessoryType::None);
    return cell;
  }
  auto cell = table->dequeueReusableCellWithIdentifier(kVXReportCellIdentifier);
  const ns::Array* reports = reportsInSection(section);
  // A row past the end of its section gets the dequeued cell unfilled.
  if (!cell || !reports || row < 0 || static_cast<size_t>(row) >= reports->size()) return cell;
  cell->setSelectionStyle(uikit::UITableViewCellSelectionStyle::Blue);
  cell->setAccessoryType(uikit::UITableViewCellAccessoryType::DisclosureIndicator);
  const ns::Value& entry = (*reports)[static_cast<size_t>(row)];
  const ns::Value name = objc::valueForKeyPath(entry, "name");
  const std::string fileName = name.string() ? *name.string() : "";
  // The title is the file name without its extension; the icon comes from the lowercased
  // extension, so "Chat.PDF" shows "Chat" with the "pdf" image.
  cell->textLabel()->setText(ns::deletingPathExtension(fileName));
  const ns::Value created = objc::valueForKeyPath(entry, NSFileCreationDate);
  cell->detailTextLabel()->setText(created.date() ? dateFormatter_.stringFromDate(*created.date())
                                                  : "");
  const std::string type = ns::lowercased(ns::pathExtension(fileName));
  cell->imageView()->setImage(VexloUtils::imageWithFileName(type), type);
  return cell;
}

std::string VXReportGenerationViewController::headerFor(int64_t section) const {
  if (section == 0) return localized("Criteria");
  const ns::Array* reports = reportsInSection(section);
  if (!reports || reports->empty()) return "";
  // Sections after the criteria map to app type codes from 0 up, and a section with no reports
  // gets no header.
  return localized(VexloUtils::appTypeName(section - 1));
}

std::string VXReportGenerationViewController::footerFor(int64_t section) const {
  if (section != 0) return "";
  // The footer counts the records chosen for this report, e.g. "You have selected 12 records.".
  const int64_t count = VXRecordCount(request_.records);
  return ns::stringWithFormat("%@ %ld %@", localized("You have selected"), count,
                              localized("records."));
}

void VXReportGenerationViewController::didSelect(int64_t section, int64_t row) {
  if (nameField_) {
    // The field's text is stored even when empty, and editing ends before anything else happens.
    request_.fileName = nameField_->text();
    if (nameField_->isFirstResponder()) nameField_->resignFirstResponder();
  }
  tableView()->deselectRowAtIndexPath({section, row}, true);
  if (section == 0) {
    // Row 0 holds its own text field and opens nothing.
    if (row == 1) askSortOrder();
    if (row == 2) askFileFormat();
    return;
  }
  // Report rows open only once the list has loaded; the loading row does nothing.
  if (reports_) previewReport(section, row);
}

// ---- Name field -------------------------------------------------------------------------------

void VXReportGenerationViewController::showRequestName() {
  if (!nameField_) return;
  nameField_->setText(request_.fileName.value_or(""));
  // Whether a name is given follows the field's text, and with it the button.
  nameGiven_ = !nameField_->text().empty();
  updateGenerateButton();
}

void VXReportGenerationViewController::reloadTable() {
  // The name field lives as long as the screen: it shows the request's name again at once.
  tableView()->reloadData();
  // After reloadData, the field shows the request's name again.
  showRequestName();
}

void VXReportGenerationViewController::nameFieldChanged() {
  if (!nameField_) return;
  nameGiven_ = !nameField_->text().empty();
  // Clearing the field keeps the last non-empty name in the request but disables Generate.
  if (nameGiven_) request_.fileName = nameField_->text();
  updateGenerateButton();
}

void VXReportGenerationViewController::updateGenerateButton() {
  // Enabled only when a name is given and no report is being written.
  if (generateButton_) generateButton_->setEnabled(nameGiven_ && !generating_);
}

// ---- Sort order and file format ---------------------------------------------------------------

void VXReportGenerationViewController::askSortOrder() {
  // Without alert controllers, the legacy sheet's answer comes back through answerSheet with
  // kVXSortSheetTag.
  if (!VexloUtils::hasAlertControllers()) {
    auto sheet = std::make_shared<uikit::UIActionSheet>(
        "", self(), localized("Cancel"), "",
        std::vector<std::string>{localized("Ascending"), localized("Descending")});
    sheet->setTag(kVXSortSheetTag);
    sheet->show();
    return;
  }
  objc::Weak<VXReportGenerationViewController> weak(me());
  auto sheet = UIAlertController::make("", "", UIAlertControllerStyle::ActionSheet);
  // Ascending first, then Descending, each tied to its own order.
  for (bool descending : {false, true}) {
    sheet->addAction(UIAlertAction::make(
        localized(descending ? "Descending" : "Ascending"), UIAlertActionStyle::Default,
        [weak, descending](auto&) {
          if (auto screen = weak.get())
            screen->chooseSortOrder(descending ? SortOrder::NewestFirst : SortOrder::OldestFirst);
        }));
  }
  sheet->addAction(UIAlertAction::make(localized("Cancel"), UIAlertActionStyle::Cancel));
  presentViewController(sheet, true);
}

void VXReportGenerationViewController::chooseSortOrder(SortOrder order) {
  sortOrder_ = order;
  // The reload shows the new order in row 1.
  reloadTable();
}

void VXReportGenerationViewController::askFileFormat() {
  if (!VexloUtils::hasAlertControllers()) {
    auto sheet = std::make_shared<uikit::UIActionSheet>("", self(), localized("Cancel"), "",
                                                        std::vector<std::string>{});
    // The format buttons are added in kVXFileFormats order, after the cancel button.
    for (FileFormat format : kVXFileFormats) sheet->addButtonWithTitle(VXFileFormatName(format));
    sheet->setTag(kVXFormatSheetTag);
    sheet->show();
    return;
  }
  objc::Weak<VXReportGenerationViewController> weak(me());
  auto sheet = UIAlertController::make("", "", UIAlertControllerStyle::ActionSheet);
  for (FileFormat format : kVXFileFormats) {
    sheet->addAction(UIAlertAction::make(VXFileFormatName(format), UIAlertActionStyle::Default,
                                         [weak, format](auto&) {
                                           if (auto screen = weak.get())
                                             screen->chooseFileFormat(format);
                                         }));
  }
  sheet->addAction(UIAlertAction::make(localized("Cancel"), UIAlertActionStyle::Cancel));
  presentViewController(sheet, true);
}

void VXReportGenerationViewController::chooseFileFormat(FileFormat fileFormat) {
  request_.fileFormat = fileFormat;
  // The name is rebuilt for the new format, so its extension follows the choice.
  request_.fileName =
      VexloUtils::defaultFileName(request_.fileName.value_or(""), request_.appType, fileFormat);
  reloadTable();
}

void VXReportGenerationViewController::answerSheet(int64_t tag, int64_t buttonIndex,
                                                   int64_t cancelIndex) {
  // The cancel button changes nothing on any sheet (the format sheet's cancel button has index
  // 0, which would otherwise read as format -1).
  if (buttonIndex == cancelIndex || buttonIndex < 0) return;
  switch (tag) {
    case kVXSortSheetTag:
      chooseSortOrder(buttonIndex > 0 ? SortOrder::NewestFirst : SortOrder::OldestFirst);
      break;
    case kVXFormatSheetTag:
      // The formats follow the cancel button, in code order.
      if (auto format = VXFileFormatFromCode(buttonIndex - 1)) chooseFileFormat(*format);
      break;
    // On the replace and attachment sheets every button but Cancel goes ahead.
    case kVXReplaceSheetTag:
      generateReport(true);
      break;
    case kVXAttachmentSheetTag:
      continueAfterWarning();
      break;
    default:
      break;
  }
}

// ---- Alerts -----------------------------------------------------------------------------------

void VXReportGenerationViewController::showMessage(const std::string& title,
                                                   const std::string& message) {
  // Both alerts go through runtime selectors, so one implementation serves every caller and any
  // override.
  objc::send(self(), "showMessage:withMessage:", {title, message});
}

void VXReportGenerationViewController::showError(const std::string& message) {
  objc::send(self(), "showError:", {message});
}

// ---- Runtime methods --------------------------------------------------------------------------

namespace {

using Screen = VXReportGenerationViewController;

std::shared_ptr<Screen> screenOf(const objc::id& self) {
  // Null for any receiver that is not this screen; every handler then does nothing or returns its
  // default.
  return std::dynamic_pointer_cast<Screen>(self);
}

int64_t sectionArg(const objc::Args& args, size_t index) {
  // A missing argument reads as 0.
  return index < args.size() ? args[index].integerValue() : 0;
}

}  // namespace

void VXReportGenerationViewController::defineScreenMethods(objc::Class* cls) {
  using objc::Args;
  using objc::id;
  cls->define("viewDidLoad", [cls](const id& self, std::string_view cmd, const Args& args) {
    // The base viewDidLoad runs first, so the table exists before the screen sets itself up.
    objc::sendSuper(self, cls, cmd, args);
    if (auto screen = screenOf(self)) screen->viewDidLoadNow();
    return ns::Value();
  });
  // The base handler runs first; then only the settings observers are dropped, and the deletion
  // observer stays.
  cls->define("didReceiveMemoryWarning",
              [cls](const id& self, std::string_view cmd, const Args& args) {
                objc::sendSuper(self, cls, cmd, args);
                if (auto screen = screenOf(self)) screen->stopObservingSettings();
                return ns::Value();
              });
  cls->define("willRotateToInterfaceOrientation:duration:",
              [](const id& self, std::string_view, const Args&) {
                // A reload lays row 0 out again, and its name field's width follows the new cell
                // width.
                if (auto screen = screenOf(self)) screen->reloadTable();
                return ns::Value();
              });

  cls->define("numberOfSectionsInTableView:", [](const id& self, std::string_view, const Args&) {
    auto screen = screenOf(self);
    if (!screen) return ns::Value(0);
    // While loading there are two sections: the criteria and the one loading row.
    if (!screen->reports_) return ns::Value(2);
    return ns::Value(static_cast<int64_t>(screen->reports_->size()) + 1);
  });
  cls->define("tableView:numberOfRowsInSection:",
              [](const id& self, std::string_view, const Args& args) {
                auto screen = screenOf(self);
                const int64_t section = sectionArg(args, 1);
                if (!screen) return ns::Value(0);
                // The criteria section always has three rows: name, sort order and file format.
                if (section == 0) return ns::Value(3);
                if (!screen->reports_) return ns::Value(section == 1 ? 1 : 0);
                const ns::Array* reports = screen->reportsInSection(section);
                return ns::Value(reports ? static_cast<int64_t>(reports->size()) : 0);
              });
  cls->define("tableView:cellForRowAtIndexPath:",
              [](const id& self, std::string_view, const Args& args) {
                auto screen = screenOf(self);
                auto path = uikit::indexPathIn(args.size() > 1 ? args[1] : ns::Value());
                if (!screen || !path) return ns::Value();
                return objc::box(screen->cellFor(path->section, path->row));
              });
  cls->define("tableView:titleForHeaderInSection:",
              [](const id& self, std::string_view, const Args& args) {
                auto screen = screenOf(self);
                return screen ? ns::Value(screen->headerFor(sectionArg(args, 1))) : ns::Value();
              });
  cls->define("tableView:titleForFooterInSection:",
              [](const id& self, std::string_view, const Args& args) {
                auto screen = screenOf(self);
                return screen ? ns::Value(screen->footerFor(sectionArg(args, 1))) : ns::Value();
              });
  cls->define("tableView:didSelectRowAtIndexPath:",
              [](const id& self, std::string_view, const Args& args) {
                auto screen = screenOf(self);
                auto path = uikit::indexPathIn(args.size() > 1 ? args[1] : ns::Value());
                if (screen && path) screen->didSelect(path->section, path->row);
                return ns::Value();
              });

  cls->define("textFieldDidChange:", [](const id& self, std::string_view, const Args&) {
    if (auto screen = screenOf(self)) screen->nameFieldChanged();
    return ns::Value();
  });
  cls->define("textFieldDidEndEditing:", [](const id& self, std::string_view, const Args&) {
    if (auto screen = screenOf(self)) screen->nameFieldChanged();
    return ns::Value();
  });
  // Editing may always end; the text is taken in textFieldDidEndEditing.
  cls->define("textFieldShouldEndEditing:",
              [](const id&, std::string_view, const Args&) { return ns::Value(true); });
  cls->define("textFieldShouldReturn:", [](const id& self, std::string_view, const Args&) {
    if (auto screen = screenOf(self); screen && screen->nameField_) {
      // Return only dismisses the keyboard; the report is not generated from here.
      screen->nameField_->resignFirstResponder();
    }
    return ns::Value(true);
  });

  cls->define(
      "actionSheet:clickedButtonAtIndex:", [](const id& self, std::string_view, const Args& args) {
        auto screen = screenOf(self);
        // The first argument is the sheet, which gives the tag and cancel index; the second is the
        // tapped button's index.
        auto sheet = objc::as<uikit::LegacyAlert>(args.empty() ? ns::Value() : args[0]);
        if (screen && sheet) {
          screen->answerSheet(sheet->tag(), sectionArg(args, 1), sheet->cancelButtonIndex());
        }
        return ns::Value();
      });

  cls->define("handleFileFormatChangedNotification:",
              [](const id& self, std::string_view, const Args&) {
                if (auto screen = screenOf(self)) screen->settingsChanged();
                return ns::Value();
              });
  cls->define("handleReportDeletedNotification:",
              [](const id& self, std::string_view, const Args&) {
                if (auto screen = screenOf(self)) screen->loadPreviousReports();
                return ns::Value();
              });

  cls->define("showMessage:withMessage:", [](const id& self, std::string_view, const Args& args) {
    auto screen = screenOf(self);
    if (!screen) return ns::Value();
    const std::string title = args.size() > 0 ? args[0].description() : "";
    const std::string message = args.size() > 1 ? args[1].description() : "";
    // The Close label takes UIKit's own translation rather than the app's.
    const std::string close = KBUtils::localizedLabelFromUIKit("Close");
    if (VexloUtils::hasAlertControllers()) {
      auto alert = UIAlertController::make(title, message, UIAlertControllerStyle::Alert);
      // Tapping the action dismisses the alert.
      alert->addAction(UIAlertAction::make(close, UIAlertActionStyle::Cancel));
      screen->presentViewController(alert, true);
    } else {
      // The legacy alert has no delegate: Close only dismisses it.
      auto alert = std::make_shared<uikit::UIAlertView>(title, message, nullptr, close,
                                                        std::vector<std::string>{});
      alert->setTag(kVXMessageAlertTag);
      alert->show();
    }
    return ns::Value();
  });
  cls->define("showError:", [](const id& self, std::string_view, const Args& args) {
    objc::send(self, "showMessage:withMessage:",
               {KBUtils::localizedLabelFromUIKit("Error"), args.empty() ? ns::Value("") : args[0]});
    return ns::Value();
  });

  // Properties, for creators that know the class only by name.
  cls->define("setHasAttachments:", [](const id& self, std::string_view, const Args& args) {
    if (auto screen = screenOf(self))
      screen->setHasAttachments(!args.empty() && args[0].boolValue());
    return ns::Value();
  });
  cls->define("setHasMultiMediaAttachments:",
              [](const id& self, std::string_view, const Args& args) {
                if (auto screen = screenOf(self))
                  screen->setHasMultiMediaAttachments(!args.empty() && args[0].boolValue());
                return ns::Value();
              });
  cls->define("setAppType:", [](const id& self, std::string_view, const Args& args) {
    // An unknown app type code leaves the screen's type unchanged.
    auto type = VXAppTypeFromCode(sectionArg(args, 0));
    if (auto screen = screenOf(self); screen && type) screen->setAppType(*type);
    return ns::Value();
  });
}
