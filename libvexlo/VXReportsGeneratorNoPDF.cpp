// Builds without the PDF writer answer PDF requests with a clear error.
#include "libvexlo/VXReportsGenerator.h"

std::optional<ns::Error> VXReportsGenerator::generatePDFReport(const std::string&, const ns::Value&,
                                                               const ns::Value&, const ns::Value&) {
  return ns::Error::withMessage(VXErrorUnableToCreate, "Unable to generate.");
}
