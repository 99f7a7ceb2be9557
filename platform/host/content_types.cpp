#include "platform/host/content_types.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace host {

namespace {

struct ContentTypeEntry {
	const char *identifier;
	const char *extensions; // Space-separated, preferred first.
	const char *mime_type;
};

const ContentTypeEntry content_type_table[] = {
	{ "public.plain-text", "txt text", "text/plain" },
	{ "public.html", "html htm", "text/html" },
	{ "public.xml", "xml", "application/xml" },
	{ "public.json", "json", "application/json" },
	{ "public.comma-separated-values-text", "csv", "text/csv" },
	{ "public.rtf", "rtf", "text/rtf" },
	{ "public.log", "log", "" },
	{ "public.css", "css", "text/css" },
	{ "public.yaml", "yaml yml", "application/yaml" },
	{ "public.c-source", "c", "text/x-c" },
	{ "public.c-plus-plus-source", "cpp cc cxx", "text/x-c++" },
	{ "public.c-header", "h", "" },
	{ "public.python-script", "py", "text/x-python" },
	{ "public.shell-script", "sh", "application/x-sh" },
	{ "com.netscape.javascript-source", "js", "text/javascript" },
	{ "public.png", "png", "image/png" },
	{ "public.jpeg", "jpeg jpg jpe", "image/jpeg" },
	{ "com.compuserve.gif", "gif", "image/gif" },
	{ "public.tiff", "tiff tif", "image/tiff" },
	{ "com.microsoft.bmp", "bmp", "image/bmp" },
	{ "com.microsoft.ico", "ico", "image/vnd.microsoft.icon" },
	{ "org.webmproject.webp", "webp", "image/webp" },
	{ "public.svg-image", "svg", "image/svg+xml" },
	{ "com.ilm.openexr-image", "exr", "image/x-exr" },
	{ "public.radiance", "hdr", "image/vnd.radiance" },
	{ "com.adobe.pdf", "pdf", "application/pdf" },
	{ "public.zip-archive", "zip", "application/zip" },
	{ "org.gnu.gnu-zip-archive", "gz", "application/gzip" },
	{ "public.tar-archive", "tar", "application/x-tar" },
	{ "public.mp3", "mp3", "audio/mpeg" },
	{ "com.microsoft.waveform-audio", "wav wave", "audio/wav" },
	{ "org.xiph.ogg-audio", "ogg oga", "audio/ogg" },
	{ "org.xiph.flac", "flac", "audio/flac" },
	{ "public.mpeg-4", "mp4", "video/mp4" },
	{ "com.apple.quicktime-movie", "mov qt", "video/quicktime" },
	{ "org.webmproject.webm", "webm", "video/webm" },
	{ "public.avi", "avi", "video/x-msvideo" },
	{ "public.truetype-ttf-font", "ttf", "font/ttf" },
	{ "public.opentype-font", "otf", "font/otf" },
	{ "org.w3.woff", "woff", "font/woff" },
	{ "org.w3.woff2", "woff2", "font/woff2" },
	{ "org.khronos.gltf", "gltf", "model/gltf+json" },
	{ "org.khronos.glb", "glb", "model/gltf-binary" },
	{ "public.geometry-definition-format", "obj", "model/obj" },
};

std::string content_type_lower(const std::string &p_text) {
	std::string lower = p_text;
	std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return (char)std::tolower(c); });
	return lower;
}

struct ContentTypeRegistry {
	std::vector<ContentTypeRef> known;
	std::map<std::string, ContentTypeRef> dynamic_types;
	ContentTypeRef data;

	ContentTypeRegistry() {
		auto generic = std::make_shared<ContentType>();
		generic->identifier = "public.data";
		data = generic;
		for (const ContentTypeEntry &entry : content_type_table) {
			auto type = std::make_shared<ContentType>();
			type->identifier = entry.identifier;
			type->mime_type = entry.mime_type;
			std::string extensions = entry.extensions;
			size_t start = 0;
			while (start < extensions.size()) {
				size_t end = extensions.find(' ', start);
				if (end == std::string::npos) {
					end = extensions.size();
				}
				type->extensions.push_back(extensions.substr(start, end - start));
				start = end + 1;
			}
			known.push_back(type);
		}
	}
};

std::mutex content_type_mutex;

ContentTypeRegistry &content_type_registry() {
	static ContentTypeRegistry registry;
	return registry;
}

} // namespace

std::string ContentType::preferred_filename_extension() const {
	return extensions.empty() ? std::string() : extensions.front();
}

ContentTypeRef ContentType::from_filename_extension(const std::string &p_extension) {
	if (p_extension.empty()) {
		return nullptr;
	}
	const std::string lower = content_type_lower(p_extension);
	std::lock_guard<std::mutex> lock(content_type_mutex);
	ContentTypeRegistry &registry = content_type_registry();
	for (const ContentTypeRef &type : registry.known) {
		for (const std::string &extension : type->extensions) {
			if (extension == lower) {
				return type;
			}
		}
	}
	// Unknown: one dynamic type per extension, so that repeated look-ups
	// give the same type.
	ContentTypeRef &dynamic = registry.dynamic_types[lower];
	if (!dynamic) {
		auto type = std::make_shared<ContentType>();
		type->identifier = "dyn.ext-" + lower;
		type->extensions.push_back(lower);
		type->dynamic = true;
		dynamic = type;
	}
	return dynamic;
}

ContentTypeRef ContentType::from_mime_type(const std::string &p_mime_type) {
	const std::string lower = content_type_lower(p_mime_type);
	if (lower.empty()) {
		return nullptr;
	}
	std::lock_guard<std::mutex> lock(content_type_mutex);
	for (const ContentTypeRef &type : content_type_registry().known) {
		if (type->mime_type == lower) {
			return type;
		}
	}
	return nullptr;
}

ContentTypeRef ContentType::data() {
	std::lock_guard<std::mutex> lock(content_type_mutex);
	return content_type_registry().data;
}

} // namespace host
