// What every road from a Messages conversation to the report screen shares: the report request,
// a conversation name made into a report name, the whole-conversation gathering and the screen
// configured for the request.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libvexlo/VXReportRequest.h"
#include "platform/chatkit/CKConversation.h"
#include "platform/foundation/Value.h"

class VXReportGenerationViewController;

// A conversation name as a report's base name: path separators become "-", surrounding blanks
// and leading dots go. A name that leaves nothing usable falls back to the chat identifier, then
// to "Messages".
std::string VXReportBaseName(const std::string& conversationName,
                             const std::string& chatIdentifier);

// The request the Messages integration hands the report screen (VXMessagesReportRequest) in the
// Messages default format of the settings, named after the base name made free in the report
// folder. Reads the report folder: call it off the main thread when it may be slow.
ReportRequest VXHandOffReportRequest(ns::Value records, const std::string& baseName);

// A request with what the report screen must know about its attachments.
struct VXGatheredReport {
  ReportRequest request;
  bool hasAttachments = false;
  bool hasMultiMediaAttachments = false;
};

// The select-all road: the whole conversation in the message database, minus the excluded
// message GUIDs, counted; its records are a counted source that reads the records when the report
// is written (VXReportsRecordSource.h), not an array of them. Nothing when the database gives no
// records or cannot be read. Blocks: run it on a background queue.
std::optional<VXGatheredReport> VXGatherConversation(
    const std::shared_ptr<const ck::CKConversation>& conversation,
    const std::vector<std::string>& excludedGuids, const std::string& baseName);

// A new report screen (grouped) configured with the gathered request, the attachment flags and
// application type 0, ready to be pushed. Main thread.
std::shared_ptr<VXReportGenerationViewController> VXMessagesReportScreen(
    const VXGatheredReport& gathered);
