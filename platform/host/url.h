#pragma once

// Stand-in for the URL helpers the platform calls: file URLs from paths,
// the file-URL test and the decoded path of a URL, and percent-encoding
// with the character set that a URL fragment allows.

#include <string>

namespace host {
namespace url {

// Whether the text's scheme is "file" (case-insensitive).
bool is_file_url(const std::string &p_url);
// Whether the text starts with a scheme ("name:" with the scheme grammar).
bool has_scheme(const std::string &p_url);
// The scheme in lower case, or "".
std::string scheme(const std::string &p_url);
// The percent-decoded path: after the authority of a URL with "//", else
// after the scheme; a text without scheme is a relative URL that is all path.
// Query and fragment are not part of it.
std::string path(const std::string &p_url);
// "file://" + the percent-encoded absolute path.
std::string file_url_from_path(const std::string &p_path);
// Percent-encodes every byte outside the fragment's allowed set (letters,
// digits and "-._~!$&'()*+,;=:@/?"); "%" itself is encoded too.
std::string encode_fragment_allowed(const std::string &p_text);

} // namespace url
} // namespace host
