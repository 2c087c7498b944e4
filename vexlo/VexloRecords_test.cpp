/*
 * Exercises the record builders on test classes registered at run time, with each property
 * answered from the object's associated values. Host builds the message, handle, text, wrapper and
 * media classes. The tests check three-column records in their order, attachment paths and flags,
 * and the two key-path mappings.
 */
#include "vexlo/VexloRecords.h"

#include <gtest/gtest.h>

#include "libvexlo/VXReportFormat.h"

namespace {

// Host-like message objects: every property is an associated value answered by name.
objc::Class* propertyClass(const char* name, std::initializer_list<const char*> properties) {
  // Every listed property returns the associated value stored under its own name.
  objc::Class* cls = objc::registerClass(name);
  for (const char* property : properties) {
    cls->define(property, [property](const objc::id& self, std::string_view, const objc::Args&) {
      return self->associated(std::string(property));
    });
  }
  return cls;
}

objc::id make(objc::Class* cls, std::initializer_list<std::pair<const char*, ns::Value>> values) {
  objc::id object = objc::createInstance(cls);
  for (const auto& [key, value] : values) object->setAssociated(std::string(key), value);
  return object;
}

struct Host {
  objc::Class* handle = propertyClass("TestRecordsIMHandle", {"name"});
  objc::Class* text = propertyClass("TestRecordsAttributedString", {"string"});
  objc::Class* message = propertyClass("TestRecordsIMMessage", {"sender", "text", "time"});
  objc::Class* wrapper = propertyClass("TestRecordsCKMessage", {"IMMessage", "date", "sender"});
  objc::Class* media = propertyClass("TestRecordsMediaObject", {"filename"});

  // Sender and text are nested objects, so the key paths sender.name and text.string resolve
  // through them.
  objc::id imMessage(const char* sender, const char* body, ns::Date time) {
    return make(message, {{"sender", objc::box(make(handle, {{"name", sender}}))},
                          {"text", objc::box(make(text, {{"string", body}}))},
                          {"time", time}});
  }
};

TEST(VexloRecords, PickedItemsBecomeThreeColumnRecordsInTheirOrder) {
  Host host;
  const ns::Date first = ns::Date{1'700'000'000};
  const ns::Date second = ns::Date{1'700'000'060};
  std::vector<vexlo_records::PickedItem> items{
      {host.imMessage("Ann Example", "Hello", first), nullptr},
      // No sender handle and no text: empty texts, never missing values.
      {make(host.message, {{"time", second}}), nullptr},
  };
  // Called with iOS8 true and no conversation, so names come from the key path and no sender
  // lookup runs.
  auto picked = vexlo_records::recordsForPickedItems(items, true);
  ASSERT_EQ(picked.records.size(), 2u);
  EXPECT_EQ(*picked.records[0].dictionary(),
            (ns::Dictionary{{"Name", "Ann Example"}, {"Text", "Hello"}, {"Date", first}}));
  EXPECT_EQ(*picked.records[1].dictionary(),
            (ns::Dictionary{{"Name", ""}, {"Text", ""}, {"Date", second}}));
  EXPECT_FALSE(picked.hasAttachments);
  EXPECT_FALSE(picked.hasMultiMediaAttachments);
}

TEST(VexloRecords, AttachmentsCarryTheirPathAndSetTheFlags) {
  Host host;
  const ns::Date when = ns::Date{1'700'000'000};
  auto photo = make(host.media, {{"filename", "~/Library/SMS/Attachments/ab/IMG_1.jpeg"}});
  auto movie = make(host.media, {{"filename", "~/Library/SMS/Attachments/cd/clip.mov"}});

  auto onlyPhoto = vexlo_records::recordsForPickedItems(
      {{host.imMessage("Ann", "\xEF\xBF\xBC", when), photo}}, true);
  ASSERT_EQ(onlyPhoto.records.size(), 1u);
  const ns::Dictionary& record = *onlyPhoto.records[0].dictionary();
  // The record's Text holds the attachment path as attachmentPath rewrites it, with the leading ~
  // becoming User.
  EXPECT_EQ(record["Text"], ns::Value("User/Library/SMS/Attachments/ab/IMG_1.jpeg"));
  // VXAttachmentPath answers non-null for a record whose path was set by VXSetAttachment.
  EXPECT_NE(VXAttachmentPath(&record, record["Text"]), nullptr);
  EXPECT_TRUE(onlyPhoto.hasAttachments);
  // A jpeg counts as a picture, so only hasAttachments is set.
  EXPECT_FALSE(onlyPhoto.hasMultiMediaAttachments);

  // A plain text item comes before a movie item; the flags cover the whole list.
  auto withMovie =
      vexlo_records::recordsForPickedItems({{host.imMessage("Ann", "see this", when), nullptr},
                                            {host.imMessage("Ann", "\xEF\xBF\xBC", when), movie}},
                                           true);
  EXPECT_TRUE(withMovie.hasAttachments);
  // The .mov is neither a picture nor a PDF, so the multimedia flag is set.
  EXPECT_TRUE(withMovie.hasMultiMediaAttachments);
  const ns::Dictionary& text = *withMovie.records[0].dictionary();
  EXPECT_EQ(VXAttachmentPath(&text, text["Text"]), nullptr) << "plain text stays text";
}

TEST(VexloRecords, BeforeSystem8TheWrapperGivesTextAndDate) {
  Host host;
  // Pins both mappings, so a change to either set of key paths fails here.
  EXPECT_EQ(
      vexlo_records::fieldMappingDictionary(false),
      (ns::Dictionary{{"Name", "sender.name"}, {"Text", "IMMessage.text"}, {"Date", "date"}}));
  EXPECT_EQ(vexlo_records::fieldMappingDictionary(true),
            (ns::Dictionary{{"Name", "sender.name"}, {"Text", "text.string"}, {"Date", "time"}}));
  const ns::Date when = ns::Date{1'300'000'000};
  // The wrapper's IMMessage.text is an attributed text: the record holds its plain string.
  auto inner = make(host.message, {{"text", objc::box(make(host.text, {{"string", "Old"}}))}});
  // Before 8 the wrapper carries IMMessage, date and sender; Text comes through IMMessage.text and
  // then its string.
  auto wrapper = make(host.wrapper, {{"IMMessage", objc::box(inner)},
                                     {"date", when},
                                     {"sender", objc::box(make(host.handle, {{"name", "Bo"}}))}});
  // Built with iOS8 false, the Name Bo, the Text Old and the Date when all come from the wrapper.
  EXPECT_EQ(vexlo_records::recordToExportFromMessage(wrapper, false),
            (ns::Dictionary{{"Name", "Bo"}, {"Text", "Old"}, {"Date", when}}));
}

}  // namespace
