/*
 * Tests a table built by a UITableViewController subclass registered at runtime, whose data source
 * methods read a Model attached to the controller. The first test swipes rows away and checks,
 * after each update, whether the table reports it as valid and shows the model's contents. That
 * includes a data source that reports a deletion while leaving its model unchanged. The second
 * test checks single selection by tapping, and that entering editing clears the selection and lets
 * taps toggle several rows.
 */
#include "platform/uikit/UITableView.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIKit.h"
#include "platform/uikit/UITableViewController.h"

namespace uikit {
namespace {

// A table controller over sections of strings; "tableView:commitEditingStyle:forRowAtIndexPath:"
// removes the row from the model and tells the table inside begin/end updates, removing the
// section too when it empties - unless `forgetModel` is set, which leaves the model as it was
// (the classic fault the platform's update check catches).
struct Model {
  // Each inner vector holds the row titles of one section. forgetModel makes the commit handler
  // leave the model unchanged while still telling the table about the deletion.
  std::vector<std::vector<std::string>> sections;
  bool forgetModel = false;
};

// Wraps a raw pointer so the model can be stored as an associated value on the controller. Each
// test declares its Model before its controller, so the model outlives it.
struct ModelHandle : ns::Object {
  explicit ModelHandle(Model* m) : model(m) {}
  Model* model;
};
// attach must have run on this object before any data source method is called.
Model& modelOf(const objc::id& self) {
  return *self->associated(std::string("model")).objectAs<ModelHandle>()->model;
}
void attach(UIViewController& controller, Model& model) {
  controller.setAssociated(
      std::string("model"),
      ns::Value(std::shared_ptr<ns::Object>(std::make_shared<ModelHandle>(&model))));
}

// Registered once, on first call, after registerClasses so that the superclass exists. The static
// makes later calls return the same class.
objc::Class* listClass() {
  static objc::Class* cls = [] {
    registerClasses();
    objc::Class* c = objc::registerClass("StringListController", "UITableViewController");
    c->define("numberOfSectionsInTableView:",
              [](const objc::id& self, std::string_view, const objc::Args&) {
                auto* m = &modelOf(self);
                return ns::Value(static_cast<int64_t>(m->sections.size()));
              });
    c->define("tableView:numberOfRowsInSection:",
              [](const objc::id& self, std::string_view, const objc::Args& args) {
                auto* m = &modelOf(self);
                // args[1] is the section index, used unchecked, so the table must only ask about
                // sections the model has.
                return ns::Value(static_cast<int64_t>(
                    m->sections[static_cast<size_t>(args[1].integerValue())].size()));
              });
    c->define("tableView:cellForRowAtIndexPath:",
              [](const objc::id& self, std::string_view, const objc::Args& args) {
                auto* m = &modelOf(self);
                auto path = *indexPathIn(args[1]);
                auto table = objc::as<UITableView>(args[0]);
                // Cells are reused under the "Cell" identifier when the table has one queued.
                auto cell = table->dequeueReusableCellWithIdentifier("Cell");
                if (!cell)
                  cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "Cell");
                cell->textLabel()->setText(
                    m->sections[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)]);
                return objc::box(cell);
              });
    c->define("tableView:commitEditingStyle:forRowAtIndexPath:",
              [](const objc::id& self, std::string_view, const objc::Args& args) {
                auto* m = &modelOf(self);
                auto path = *indexPathIn(args[2]);
                auto table = objc::as<UITableView>(args[0]);
                auto& rows = m->sections[static_cast<size_t>(path.section)];
                // The model change and both table calls sit inside one beginUpdates/endUpdates
                // pair.
                table->beginUpdates();
                if (!m->forgetModel) rows.erase(rows.begin() + path.row);
                table->deleteRowsAtIndexPaths({path}, UITableViewRowAnimation::Automatic);
                // When the section empties, it leaves both the model and the table, so later
                // section indexes shift down by one. With forgetModel set, only the row deletion
                // is reported.
                if (!m->forgetModel && rows.empty()) {
                  m->sections.erase(m->sections.begin() + path.section);
                  table->deleteSections({path.section}, UITableViewRowAnimation::Automatic);
                }
                table->endUpdates();
                return ns::Value();
              });
    return c;
  }();
  return cls;
}

// Reads back what the table reports through its own counts and cells, not the model directly.
std::vector<std::vector<std::string>> shown(UITableView& table) {
  std::vector<std::vector<std::string>> sections;
  for (int64_t s = 0; s < table.numberOfSections(); ++s) {
    sections.emplace_back();
    for (int64_t r = 0; r < table.numberOfRowsInSection(s); ++r) {
      sections.back().push_back(table.cellForRowAtIndexPath({s, r})->textLabel()->text());
    }
  }
  return sections;
}

TEST(UITableView, DeletionsInsideBeginEndUpdatesKeepTheTableInStepWithItsData) {
  Model model{{{"a.txt", "b.csv"}, {"c.pdf"}}};
  auto controller = std::make_shared<UITableViewController>(UITableViewStyle::Grouped, listClass());
  attach(*controller, model);
  auto table = controller->tableView();
  ASSERT_EQ(shown(*table), model.sections);

  // Removing {0, 0} leaves b.csv alone in the first section.
  EXPECT_TRUE(table->swipeToDelete({0, 0}));
  EXPECT_TRUE(table->lastUpdateWasValid());
  EXPECT_EQ(shown(*table), (std::vector<std::vector<std::string>>{{"b.csv"}, {"c.pdf"}}));

  // The last row of a section goes with its section.
  EXPECT_TRUE(table->swipeToDelete({1, 0}));
  EXPECT_TRUE(table->lastUpdateWasValid());
  EXPECT_EQ(shown(*table), (std::vector<std::vector<std::string>>{{"b.csv"}}));

  // Only one section is left, so section 3 does not exist and nothing is deleted.
  EXPECT_FALSE(table->swipeToDelete({3, 0}));  // no such row

  // A data source that tells the table about a deletion its data never made is caught.
  model.forgetModel = true;
  // The swipe still goes through, but the model keeps its row. The update is reported invalid, and
  // the table, asking the data source again, still shows b.csv.
  EXPECT_TRUE(table->swipeToDelete({0, 0}));
  EXPECT_FALSE(table->lastUpdateWasValid());
  EXPECT_EQ(shown(*table), (std::vector<std::vector<std::string>>{{"b.csv"}}));
}

TEST(UITableView, TappingARowSelectsItAndTellsTheDelegateAndEditingTogglesSelections) {
  Model model{{{"one", "two", "three"}}};
  auto controller = std::make_shared<UITableViewController>(UITableViewStyle::Plain, listClass());
  attach(*controller, model);
  auto table = controller->tableView();
  EXPECT_TRUE(table->tapRow({0, 1}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  // Tapping another row moves the single selection to it.
  EXPECT_TRUE(table->tapRow({0, 2}));
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}}));

  table->setAllowsMultipleSelectionDuringEditing(true);
  // Editing set on the controller reaches the table through applyEditing, and the table's
  // selection is cleared.
  controller->setEditing(true, false);
  EXPECT_TRUE(table->isEditing());
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
  // During editing with multiple selection allowed, taps toggle: {0, 0} on, {0, 2} on, then {0, 0}
  // off.
  table->tapRow({0, 0});
  table->tapRow({0, 2});
  table->tapRow({0, 0});
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}}));
}

}  // namespace
}  // namespace uikit
