/*
 * Turns call records into Recents rows and installs the list's table methods on the recents class.
 * Each list keeps its state as associated values under three keys: the rows on screen, the cursor
 * where the next page starts, and whether earlier calls remain. `appendPage` reads the cursor,
 * fetches one call more than a page, converts the calls with `recentRows`, stores all three values
 * and reloads the table. The table methods only read that state, except delete and Clear, which
 * change the stored rows. The call history itself is never written.
 */
#include "platform/phone/RecentsList.h"

#include <map>

#include "platform/addressbook/PhoneFormatter.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/UITableViewController.h"

namespace phone {

namespace {

// Associated with the list: the rows on screen, an ns::Array of {name, detail, missed}; where the
// next page starts ({date, row}); whether earlier calls remain.
const std::string kRowsKey = "recentRows";
// A dictionary of the last shown call's stored date and row ID.
const std::string kCursorKey = "recentCursor";
// A boolean that adds the load row when true.
const std::string kMoreKey = "recentHasMore";

// Missed takes precedence over originated, and FaceTime calls get a prefix. For example, a missed
// FaceTime Audio call gives "FaceTime Audio · Missed".
std::string kindOf(const CallRecord& call) {
  std::string kind = call.missed() ? "Missed" : call.originated ? "Outgoing" : "Incoming";
  if (call.callType == kCallTypeFaceTimeVideo) return "FaceTime Video · " + kind;
  if (call.callType == kCallTypeFaceTimeAudio) return "FaceTime Audio · " + kind;
  return kind;
}

// The label the person keeps for this number ("mobile"), if any.
std::string labelFor(const ab::Person& person, const std::string& address) {
  // Numbers are compared in E.164 form, so "+1 555-123-4567" matches "(555) 123-4567". An address
  // with no E.164 form matches nothing. The first matching phone that has a label wins, and
  // matching phones without a label are skipped.
  const auto& formatter = ab::PhoneFormatter::shared();
  auto wanted = formatter.e164(address);
  for (const auto& phone : person.phones) {
    if (wanted && formatter.e164(phone.value) == wanted && phone.label) {
      return ab::copyLocalizedLabel(*phone.label);
    }
  }
  return "";
}

const ns::DateFormatter& dateFormatter() {
  // Created once and never freed. Relative formatting lets recent dates read as words such as
  // "Yesterday".
  static const ns::DateFormatter* formatter = [] {
    auto* f = new ns::DateFormatter;
    f->setDateStyle(ns::DateFormatter::Style::Medium);
    f->setTimeStyle(ns::DateFormatter::Style::Short);
    f->setDoesRelativeDateFormatting(true);
    return f;
  }();
  return *formatter;
}

// The row of a path of the list's only section, or -1.
int64_t rowIn(uikit::IndexPath path) { return path.section == 0 ? path.row : -1; }

// Returns a copy. A missing or non-array value gives no rows.
ns::Array rowsOf(const objc::id& self) {
  const ns::Value value = self->associated(kRowsKey);
  return value.array() ? *value.array() : ns::Array{};
}

bool hasMore(const objc::id& self) { return self->associated(kMoreKey).boolValue(); }

// Adds the next page of calls (the first when rows is empty and there is no cursor) below the
// rows on screen.
void appendPage(const objc::id& self, bool first) {
  std::optional<CallCursor> after;
  if (!first) {
    const ns::Value cursor = self->associated(kCursorKey);
    // Without a stored cursor, a later page adds nothing.
    if (!cursor.dictionary()) return;
    after = CallCursor{(*cursor.dictionary())["date"].doubleValue(),
                       (*cursor.dictionary())["row"].integerValue()};
  }
  // One call more than the page tells whether earlier ones remain.
  std::vector<CallRecord> calls = recentCalls(kRecentsPageSize + 1, after);
  const bool more = calls.size() > kRecentsPageSize;
  if (more) calls.pop_back();
  // The first page replaces any rows already on screen; later pages append to them.
  ns::Array rows = first ? ns::Array{} : rowsOf(self);
  for (const RecentRow& row : recentRows(calls, *ab::AddressBook::create())) {
    rows.push_back(
        ns::Dictionary{{"name", row.name}, {"detail", row.detail}, {"missed", row.missed}});
  }
  self->setAssociated(kRowsKey, rows);
  self->setAssociated(kMoreKey, more);
  // An empty page leaves the previous cursor in place.
  if (!calls.empty()) {
    self->setAssociated(
        kCursorKey, ns::Dictionary{{"date", calls.back().storedDate}, {"row", calls.back().rowID}});
  }
  // Only a table view controller is reloaded; other objects just get the new state.
  if (auto me = std::dynamic_pointer_cast<uikit::UITableViewController>(self)) {
    me->tableView()->reloadData();
  }
}

}  // namespace

std::vector<RecentRow> recentRows(const std::vector<CallRecord>& calls,
                                  const ab::AddressBook& addressBook) {
  std::vector<RecentRow> rows;
  rows.reserve(calls.size());
  // A history holds the same few numbers many times; each is looked up once.
  std::map<std::string, std::optional<ab::Person>> people;
  for (const CallRecord& call : calls) {
    RecentRow row;
    row.missed = call.missed();
    std::string label;
    auto known = people.find(call.address);
    if (known == people.end()) {
      known =
          people
              .emplace(call.address, call.address.empty()
                                         ? std::nullopt
                                         : addressBook.findPersonMatchingPhoneNumber(call.address))
              .first;
    }
    if (const auto& person = known->second) {
      row.name = person->compositeName();
      label = labelFor(*person, call.address);
    }
    // Name order: contact name, then the stored name, then the formatted number, then "Unknown". A
    // contact with an empty composite name falls through to the next.
    if (row.name.empty() && call.name) row.name = *call.name;
    if (row.name.empty()) {
      row.name =
          call.address.empty() ? "Unknown" : ab::PhoneFormatter::shared().format(call.address);
    }
    // The detail reads kind, then the label if any, then the date, e.g. "Missed · mobile · "
    // followed by the date.
    row.detail = kindOf(call);
    if (!label.empty()) row.detail += " · " + label;
    row.detail += " · " + dateFormatter().stringFromDate(call.date);
    rows.push_back(std::move(row));
  }
  return rows;
}

void defineRecentsDataSource(objc::Class* cls) {
  using objc::defineMethod;
  using uikit::IndexPath;
  using Table = std::shared_ptr<uikit::UITableView>;
  defineMethod(cls, "loadRecentCalls", [](const objc::id& self) { appendPage(self, true); });
  defineMethod(cls, "loadEarlierRecentCalls", [](const objc::id& self) {
    // Does nothing once no earlier calls remain.
    if (hasMore(self)) appendPage(self, false);
  });
  // The calls on screen, and below them the row that loads earlier ones while any remain.
  defineMethod(cls, "tableView:numberOfRowsInSection:",
               [](const objc::id& self, const Table&, int64_t /*section*/) {
                 // The boolean adds one row for the load row.
                 return static_cast<int64_t>(rowsOf(self).size() + (hasMore(self)));
               });
  defineMethod(cls, "tableView:didSelectRowAtIndexPath:",
               [](const objc::id& self, const Table&, IndexPath path) {
                 // Only the row just below the last call loads more. A path in any section but 0
                 // maps to -1 and never matches.
                 if (hasMore(self) && rowIn(path) == static_cast<int64_t>(rowsOf(self).size())) {
                   objc::send(self, "loadEarlierRecentCalls");
                 }
               });
  defineMethod(cls, "tableView:cellForRowAtIndexPath:",
               [](const objc::id& self, const Table& table,
                  IndexPath path) -> std::shared_ptr<uikit::UITableViewCell> {
                 const int64_t index = rowIn(path);
                 const ns::Array rows = rowsOf(self);
                 // The load row is checked before the bounds test, because its index equals the
                 // row count. Its colour is set only when the cell is created.
                 if (table && hasMore(self) && index == static_cast<int64_t>(rows.size())) {
                   auto cell = table->dequeueReusableCellWithIdentifier("RecentsMoreCell");
                   if (!cell) {
                     cell = std::make_shared<uikit::UITableViewCell>(
                         uikit::UITableViewCellStyle::Default, "RecentsMoreCell");
                     cell->textLabel()->setTextColor(uikit::Color::systemBlueColor());
                   }
                   cell->textLabel()->setText(kLoadEarlierCallsTitle);
                   return cell;
                 }
                 // Without a table, or with an index outside the rows, no cell is returned.
                 if (!table || index < 0 || index >= static_cast<int64_t>(rows.size()))
                   return nullptr;
                 const ns::Dictionary& row = *rows[static_cast<size_t>(index)].dictionary();
                 auto cell = table->dequeueReusableCellWithIdentifier("RecentCell");
                 if (!cell) {
                   cell = std::make_shared<uikit::UITableViewCell>(
                       uikit::UITableViewCellStyle::Subtitle, "RecentCell");
                   cell->detailTextLabel()->setTextColor(uikit::Color::grayColor());
                 }
                 // The colour is set on every use because cells are reused; a reused missed-call
                 // cell would otherwise stay red.
                 cell->textLabel()->setText(*row["name"].string());
                 // Missed calls are the red rows.
                 cell->textLabel()->setTextColor(row["missed"].boolValue()
                                                     ? std::optional(uikit::Color::systemRedColor())
                                                     : std::nullopt);
                 cell->detailTextLabel()->setText(*row["detail"].string());
                 return cell;
               });
  defineMethod(cls, "tableView:canEditRowAtIndexPath:",
               [](const objc::id& self, const Table&, IndexPath path) {
                 // The load row and any other section are not editable.
                 const int64_t index = rowIn(path);
                 return index >= 0 && index < static_cast<int64_t>(rowsOf(self).size());
               });
  defineMethod(cls, "tableView:commitEditingStyle:forRowAtIndexPath:",
               [](const objc::id& self, const Table& table, int64_t /*style*/, IndexPath path) {
                 // Uses `path.row` directly and removes the row only from the stored rows. The
                 // cursor is unchanged, so a later page still continues after the last fetched
                 // call.
                 ns::Array rows = rowsOf(self);
                 if (!table || path.row < 0 || path.row >= static_cast<int64_t>(rows.size()))
                   return;
                 rows.mutableItems().erase(rows.mutableItems().begin() + path.row);
                 self->setAssociated(kRowsKey, rows);
                 table->deleteRowsAtIndexPaths({path}, uikit::UITableViewRowAnimation::Automatic);
               });
  defineMethod(cls, "clearButtonClicked:",
               [](const std::shared_ptr<uikit::UITableViewController>& me, const objc::id&) {
                 // Setting more to false removes the load row too. The cursor is left as it was.
                 me->setAssociated(kRowsKey, ns::Array{});
                 me->setAssociated(kMoreKey, false);
                 me->tableView()->reloadData();
                 // Nothing is left to edit.
                 if (me->isEditing()) objc::send(me, "editButtonClicked:", {ns::Value()});
               });
}

}  // namespace phone
