// Feeds arbitrary masks, texts and edit ranges through the mask formatter and checks that the
// formatting steps keep their promises on any input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/Utf16.h"
#include "text/QGlobalTextFieldFormatter.h"

// Cuts one input into four control bytes, a mask and two halves of text, then drives a single
// formatter with them. Masking, unmasking and editing work on copies, so the original text stays
// available for the next step. Only the length limit is checked by value; the other calls just
// have to return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // Read as signed, so limits run from -128 to 127. Byte 0xFF gives -1, which the check below
  // counts as 0: the processed text must then be empty.
  const std::int64_t maxLength = static_cast<std::int8_t>(data[0]);
  const std::size_t location = data[1];
  const std::size_t length = data[2];
  const std::size_t maskSize = data[3] % 24;
  data += 4;
  size -= 4;
  // Keeps the mask inside the input: with a mask size of 20 and 10 bytes left, all 10 become the
  // mask and the text is empty.
  const std::size_t cut = maskSize < size ? maskSize : size;
  const std::string mask(reinterpret_cast<const char*>(data), cut);
  const std::string rest(reinterpret_cast<const char*>(data + cut), size - cut);
  const std::size_t split = rest.size() / 2;
  const std::string text = rest.substr(0, split);
  const std::string replacement = rest.substr(split);

  auto formatter = std::make_shared<quor::QGlobalTextFieldFormatter>(
      mask, maxLength, 0, quor::QGlobalTextFieldFormatter::CharacterSet{U'#'}, std::string(" \t"));

  std::string all = text;
  formatter->processedWithAllRequirement(all, true);
  if (quor::platform::Utf16::length(all) > static_cast<std::size_t>(maxLength < 0 ? 0 : maxLength)) std::abort();
  std::string masked = text;
  formatter->processedWithFormatterString(masked);
  formatter->unProcessedWithFormatterString(masked);
  std::string edited = text;
  formatter->needFormatWithInputString(edited, {location, length}, replacement);
  formatter->translateRangeFromFormatedString({location, length});
  formatter->translateRangeToFormattedString({location, length});
  formatter->unformatFunction()(text);
  return 0;
}
