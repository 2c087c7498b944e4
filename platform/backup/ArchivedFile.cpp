/*
 * Reads a manifest row's keyed archive, a binary property list whose "$top" root and
 * "EncryptionKey" are references into its "$objects" array. parseArchivedFile parses the bytes and
 * resolves the root. It takes Size (required, non-negative) and an in-range ProtectionClass. When
 * an EncryptionKey is present, it splits that object's 44-byte "NS.data" into a 4-byte class and
 * the wrapped key.
 */
#include "platform/backup/ArchivedFile.h"

#include "platform/foundation/PropertyList.h"

namespace backup {

namespace {

// The object a reference points at; references read as integers (see PropertyList).
const ns::Dictionary* referenced(const ns::Array& objects, const ns::Value& reference) {
  // A missing, non-integer or negative index gives null. So does a null from get or an object that
  // is not a dictionary. Example: a reference of 1 in an archive whose "$objects" is ["$null",
  // {…}] gives that dictionary.
  auto index = reference.integer();
  if (!index || *index < 0) return nullptr;
  const ns::Value* object = objects.get(static_cast<size_t>(*index));
  return object ? object->dictionary() : nullptr;
}

}  // namespace

std::optional<ArchivedFile> parseArchivedFile(std::string_view bytes) {
  auto archive = ns::PropertyList::parse(bytes);
  const ns::Dictionary* top = archive ? archive->dictionary() : nullptr;
  const ns::Array* objects = top ? (*top)["$objects"].array() : nullptr;
  const ns::Dictionary* roots = top ? (*top)["$top"].dictionary() : nullptr;
  if (!objects || !roots) return std::nullopt;
  const ns::Dictionary* root = referenced(*objects, (*roots)["root"]);
  if (!root) return std::nullopt;
  ArchivedFile file;
  auto size = (*root)["Size"].integer();
  if (!size || *size < 0) return std::nullopt;
  file.size = *size;
  if (auto cls = (*root)["ProtectionClass"].integer(); cls && *cls >= 0 && *cls <= UINT32_MAX) {
    file.protectionClass = static_cast<uint32_t>(*cls);
  }
  if (root->contains("EncryptionKey")) {
    const ns::Dictionary* key = referenced(*objects, (*root)["EncryptionKey"]);
    const ns::Data* data = key ? (*key)["NS.data"].data() : nullptr;
    // 44 bytes are the 4-byte class followed by 40 bytes of wrapped key. Any other length rejects
    // the whole record.
    if (!data || data->bytes.size() != 44) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(data->bytes.data());
    // b[3] is widened before the shift because b[3] << 24 as an int overflows for bytes of 128 and
    // above. Bytes 03 00 00 00 read as class 3.
    const uint32_t keyClass = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
    // A ProtectionClass on the root wins, and the key's class only fills in when the root has
    // none.
    if (!file.protectionClass) file.protectionClass = keyClass;
    file.wrappedKey = data->bytes.substr(4);
  }
  return file;
}

}  // namespace backup
