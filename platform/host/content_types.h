#pragma once

// Stand-in for the system's uniform content types: a built-in table of
// common types, each with its identifier, file-name extensions (the first
// one preferred) and MIME type, all conforming to "public.data". An unknown
// extension gives a dynamic type made from it; an empty extension, and an
// unknown or empty MIME type, give none.

#include <memory>
#include <string>
#include <vector>

namespace host {

class ContentType {
public:
	std::string identifier;
	std::vector<std::string> extensions;
	std::string mime_type;
	bool dynamic = false;

	// The first extension of the type, or "" when it has none.
	std::string preferred_filename_extension() const;
	// Every type here conforms to "public.data".
	bool conforms_to_data() const { return true; }
	bool is_data() const { return identifier == "public.data"; }

	// Extensions match without regard to case.
	static std::shared_ptr<const ContentType> from_filename_extension(const std::string &p_extension);
	static std::shared_ptr<const ContentType> from_mime_type(const std::string &p_mime_type);
	// The generic type "public.data".
	static std::shared_ptr<const ContentType> data();
};

typedef std::shared_ptr<const ContentType> ContentTypeRef;

} // namespace host
