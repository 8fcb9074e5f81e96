// SPDX-License-Identifier: MIT
// E-mail messages over GMime 3 (see MailMessage.h). Each message is built
// as GMime objects (message, multipart/mixed, text part, file parts) and
// written to a memory stream in GMime's default format (LF line ends,
// headers folded at 78 columns). A file attached to every message is
// encoded to base64 once, when it is attached. Each message's part for it
// holds only a short stand-in of its own (characters no base64 text and no
// part after it can hold), and the written message has the stand-in
// replaced by the encoded text: GMime never passes over the file's bytes
// again (its line-end pass over a part's content costs as much as the rest
// of the message together), and the message is the one GMime would have
// written with the whole file in the part.
//
// GMime is loaded with dlopen on the first composer; the glib and gobject
// calls it needs are found through the same handle (the libraries it
// depends on). GObject casts are written as plain casts: the checked cast
// macros would reach for calls that are not loaded.
#include "platform/MailMessage.h"

#include <dlfcn.h>
#include <gmime/gmime.h>

#include <algorithm>
#include <ctime>

namespace platform {

namespace {

constexpr const char* GMimeLibrary = "libgmime-3.0.so.0";

// Every GMime, gobject and glib call used here, each under its own name.
// Kept as written: clang-format would run the names together unevenly.
// clang-format off
#define MARROWICK_GMIME_CALLS(X)                                                                      \
  X(g_mime_init) X(g_mime_message_new) X(g_mime_message_add_mailbox) X(g_mime_message_set_subject)   \
  X(g_mime_message_set_date) X(g_mime_message_set_message_id) X(g_mime_message_set_mime_part)        \
  X(g_mime_utils_generate_message_id) X(g_mime_text_part_new_with_subtype) \
  X(g_mime_text_part_set_charset) X(g_mime_part_set_content_encoding)                                \
  X(g_mime_part_get_best_content_encoding) X(g_mime_part_new_with_type) X(g_mime_part_set_filename)  \
  X(g_mime_object_set_disposition) X(g_mime_part_set_content) X(g_mime_multipart_new_with_subtype)   \
  X(g_mime_multipart_add) X(g_mime_object_write_to_stream) X(g_mime_stream_mem_new)                  \
  X(g_mime_stream_mem_new_with_buffer) X(g_mime_stream_mem_get_byte_array)                           \
  X(g_mime_data_wrapper_new_with_stream) X(g_mime_stream_filter_new) X(g_mime_filter_basic_new)      \
  X(g_mime_stream_filter_add) X(g_mime_stream_write) X(g_mime_stream_flush)                          \
  X(g_mime_format_options_get_default) X(g_mime_parser_new_with_stream)                              \
  X(g_mime_parser_construct_message) X(g_mime_parser_options_get_default) X(g_mime_message_get_to)   \
  X(internet_address_list_length) X(internet_address_list_get_address)                               \
  X(internet_address_mailbox_get_addr) X(internet_address_mailbox_get_type)                          \
  X(g_type_check_instance_is_a) X(g_object_unref) X(g_free) X(g_date_time_new_from_unix_local)       \
  X(g_date_time_unref)
// clang-format on

struct GMimeCalls {
#define MARROWICK_GMIME_MEMBER(name) decltype(&::name) name = nullptr;
  MARROWICK_GMIME_CALLS(MARROWICK_GMIME_MEMBER)
#undef MARROWICK_GMIME_MEMBER
};

// The library's calls, loaded and initialised on the first use; nullptr
// when the library or any of them could not be found.
const GMimeCalls* LoadedGMime() {
  static const GMimeCalls* const loaded = []() -> const GMimeCalls* {
    void* library = ::dlopen(GMimeLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static GMimeCalls calls;
    bool found = true;
#define MARROWICK_GMIME_LOAD(name)                                           \
  calls.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  found = found && calls.name != nullptr;
    MARROWICK_GMIME_CALLS(MARROWICK_GMIME_LOAD)
#undef MARROWICK_GMIME_LOAD
    if (!found) return nullptr;
    calls.g_mime_init();
    return &calls;
  }();
  return loaded;
}
#undef MARROWICK_GMIME_CALLS

template <typename To, typename From>
To* As(From* object) {
  return reinterpret_cast<To*>(object);
}

}  // namespace

// A file attached to every message: its names and its content in base64.
struct MailComposer::State {
  explicit State(const GMimeCalls& api) : api(api) {}
  ~State() {
    for (Shared& file : shared) api.g_object_unref(file.content);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  struct Shared {
    std::string fileName;
    std::string type;
    std::string subtype;
    // The file in base64, lines ended by LF, as GMime writes it.
    std::string encoded;
    // What the part holds in its place while the message is written.
    std::string standIn;
    GMimeDataWrapper* content = nullptr;
  };
  const GMimeCalls& api;
  std::vector<Shared> shared;
};

namespace {

void SplitType(std::string_view mimeType, std::string& type, std::string& subtype) {
  const std::size_t slash = mimeType.find('/');
  if (slash == std::string_view::npos) {
    type = "application";
    subtype = "octet-stream";
    return;
  }
  type = std::string(mimeType.substr(0, slash));
  subtype = std::string(mimeType.substr(slash + 1));
}

// The text as content of a part, already in `encoding`.
GMimeDataWrapper* ContentOf(const GMimeCalls& api, std::string_view text,
                            GMimeContentEncoding encoding) {
  GMimeStream* memory = api.g_mime_stream_mem_new();
  api.g_mime_stream_write(memory, text.data(), text.size());
  GMimeDataWrapper* content = api.g_mime_data_wrapper_new_with_stream(memory, encoding);
  api.g_object_unref(memory);
  return content;
}

// The bytes in base64, as GMime's encoder writes them.
std::string Base64Of(const GMimeCalls& api, std::string_view bytes) {
  GMimeStream* memory = api.g_mime_stream_mem_new();
  GMimeStream* filtered = api.g_mime_stream_filter_new(memory);
  GMimeFilter* base64 = api.g_mime_filter_basic_new(GMIME_CONTENT_ENCODING_BASE64, TRUE);
  api.g_mime_stream_filter_add(As<GMimeStreamFilter>(filtered), base64);
  api.g_object_unref(base64);
  api.g_mime_stream_write(filtered, bytes.data(), bytes.size());
  api.g_mime_stream_flush(filtered);
  api.g_object_unref(filtered);
  const GByteArray* written = api.g_mime_stream_mem_get_byte_array(As<GMimeStreamMem>(memory));
  std::string encoded(reinterpret_cast<const char*>(written->data), written->len);
  api.g_object_unref(memory);
  return encoded;
}

GMimePart* FilePart(const GMimeCalls& api, const std::string& type, const std::string& subtype,
                    const std::string& fileName, GMimeDataWrapper* content) {
  GMimePart* part = api.g_mime_part_new_with_type(type.c_str(), subtype.c_str());
  api.g_mime_object_set_disposition(As<GMimeObject>(part), "attachment");
  api.g_mime_part_set_filename(part, fileName.c_str());
  api.g_mime_part_set_content(part, content);
  api.g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
  return part;
}

}  // namespace

MailComposer::MailComposer(FileTable& files) {
  const GMimeCalls* loaded = LoadedGMime();
  if (loaded == nullptr) {
    files.Fail(Error::AdvancedFeatureUnavailable);
    return;
  }
  state_ = std::make_unique<State>(*loaded);
}

MailComposer::~MailComposer() = default;

bool MailComposer::Available() const { return state_ != nullptr; }

void MailComposer::AttachToEvery(const MailAttachment& file) {
  if (!state_) return;
  State::Shared shared;
  shared.fileName = file.fileName;
  SplitType(file.mimeType, shared.type, shared.subtype);
  shared.encoded = Base64Of(state_->api, file.bytes);
  // "#" is in no base64 text, and the number keeps each file's apart.
  shared.standIn = "#attached-to-every-" + std::to_string(state_->shared.size()) + "#\n";
  shared.content = ContentOf(state_->api, shared.standIn, GMIME_CONTENT_ENCODING_BASE64);
  state_->shared.push_back(std::move(shared));
}

bool MailComposer::Compose(const MailText& text, std::string& message, std::string& messageId) {
  if (!state_) return false;
  const GMimeCalls& api = state_->api;
  GMimeMessage* mail = api.g_mime_message_new(TRUE);
  api.g_mime_message_add_mailbox(mail, GMIME_ADDRESS_TYPE_FROM, text.from.name.c_str(),
                                 text.from.address.c_str());
  for (const Mailbox& to : text.to) {
    api.g_mime_message_add_mailbox(mail, GMIME_ADDRESS_TYPE_TO, to.name.c_str(),
                                   to.address.c_str());
  }
  api.g_mime_message_set_subject(mail, text.subject.c_str(), "utf-8");
  GDateTime* date =
      api.g_date_time_new_from_unix_local(text.date != 0 ? text.date : std::time(nullptr));
  api.g_mime_message_set_date(mail, date);
  api.g_date_time_unref(date);
  const std::string domain = AddressDomain(text.from.address);
  char* id = api.g_mime_utils_generate_message_id(domain.empty() ? "localhost" : domain.c_str());
  messageId = id;
  api.g_free(id);
  api.g_mime_message_set_message_id(mail, messageId.c_str());

  // The body goes in as the UTF-8 it is (the library's own text setting
  // would convert it to the narrowest character set that holds it).
  GMimeTextPart* body = api.g_mime_text_part_new_with_subtype("plain");
  GMimeDataWrapper* bodyContent = ContentOf(api, text.body, GMIME_CONTENT_ENCODING_DEFAULT);
  api.g_mime_part_set_content(As<GMimePart>(body), bodyContent);
  api.g_object_unref(bodyContent);
  api.g_mime_text_part_set_charset(body, "utf-8");
  api.g_mime_part_set_content_encoding(As<GMimePart>(body),
                                       api.g_mime_part_get_best_content_encoding(
                                           As<GMimePart>(body), GMIME_ENCODING_CONSTRAINT_7BIT));
  if (state_->shared.empty() && text.attachments.empty()) {
    api.g_mime_message_set_mime_part(mail, As<GMimeObject>(body));
  } else {
    GMimeMultipart* mixed = api.g_mime_multipart_new_with_subtype("mixed");
    api.g_mime_multipart_add(mixed, As<GMimeObject>(body));
    for (const State::Shared& file : state_->shared) {
      GMimePart* part = FilePart(api, file.type, file.subtype, file.fileName, file.content);
      api.g_mime_multipart_add(mixed, As<GMimeObject>(part));
      api.g_object_unref(part);
    }
    for (const MailAttachment& file : text.attachments) {
      std::string type;
      std::string subtype;
      SplitType(file.mimeType, type, subtype);
      GMimeDataWrapper* content =
          ContentOf(api, Base64Of(api, file.bytes), GMIME_CONTENT_ENCODING_BASE64);
      GMimePart* part = FilePart(api, type, subtype, file.fileName, content);
      api.g_object_unref(content);
      api.g_mime_multipart_add(mixed, As<GMimeObject>(part));
      api.g_object_unref(part);
    }
    api.g_mime_message_set_mime_part(mail, As<GMimeObject>(mixed));
    api.g_object_unref(mixed);
  }
  api.g_object_unref(body);

  GMimeStream* out = api.g_mime_stream_mem_new();
  api.g_mime_object_write_to_stream(As<GMimeObject>(mail), api.g_mime_format_options_get_default(),
                                    out);
  const GByteArray* bytes = api.g_mime_stream_mem_get_byte_array(As<GMimeStreamMem>(out));
  const std::string_view written(reinterpret_cast<const char*>(bytes->data), bytes->len);
  // Each stand-in's last place is in its file's part: what comes before
  // may hold any text, what comes after is base64 or another file's part.
  std::vector<std::pair<std::size_t, const State::Shared*>> places;
  std::size_t size = written.size();
  for (const State::Shared& file : state_->shared) {
    const std::size_t at = written.rfind(file.standIn);
    if (at == std::string_view::npos) continue;
    places.emplace_back(at, &file);
    size += file.encoded.size() - file.standIn.size();
  }
  std::sort(places.begin(), places.end());
  message.clear();
  message.reserve(size);
  std::size_t from = 0;
  for (const auto& [at, file] : places) {
    message.append(written.substr(from, at - from));
    message.append(file->encoded);
    from = at + file->standIn.size();
  }
  message.append(written.substr(from));
  api.g_object_unref(out);
  api.g_object_unref(mail);
  return true;
}

std::vector<std::string> MailComposer::Recipients(std::string_view message) {
  std::vector<std::string> addresses;
  if (!state_) return addresses;
  const GMimeCalls& api = state_->api;
  GMimeStream* in = api.g_mime_stream_mem_new_with_buffer(message.data(), message.size());
  GMimeParser* parser = api.g_mime_parser_new_with_stream(in);
  api.g_object_unref(in);
  GMimeMessage* mail =
      api.g_mime_parser_construct_message(parser, api.g_mime_parser_options_get_default());
  api.g_object_unref(parser);
  if (mail == nullptr) return addresses;
  InternetAddressList* to = api.g_mime_message_get_to(mail);
  const int count = to == nullptr ? 0 : api.internet_address_list_length(to);
  const GType mailboxType = api.internet_address_mailbox_get_type();
  for (int i = 0; i < count; ++i) {
    InternetAddress* address = api.internet_address_list_get_address(to, i);
    if (!api.g_type_check_instance_is_a(As<GTypeInstance>(address), mailboxType)) continue;
    const char* addr = api.internet_address_mailbox_get_addr(As<InternetAddressMailbox>(address));
    if (addr != nullptr) addresses.emplace_back(addr);
  }
  api.g_object_unref(mail);
  return addresses;
}

std::string AddressDomain(std::string_view address) {
  const std::size_t at = address.rfind('@');
  return at == std::string_view::npos ? std::string() : std::string(address.substr(at + 1));
}

}  // namespace platform
