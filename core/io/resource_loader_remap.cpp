#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/io/config_text_reader.h"
#include "core/io/file_access.h"
#include "core/io/resource_importer.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"

// A path is remapped in three steps: a translation remap picks the file for
// the current locale, a "uid://" text becomes its registered path, and a
// ".remap" file beside the path names the file to load instead.

HashMap<String, Vector<String>> ResourceLoader::translation_remaps;
void (*ResourceLoader::rendering_server_sync_func)() = nullptr;
String (*ResourceLoader::locale_func)() = nullptr;
int (*ResourceLoader::compare_locales_func)(const String &, const String &) = nullptr;

namespace {

// The locale-specific replacement of a path that has translation remaps, or
// the path itself when the current locale is not usable.
String _translation_remap(const String &p_path, const Vector<String> &p_remaps, String (*p_locale_func)(), int (*p_compare_locales_func)(const String &, const String &), bool *r_translation_remapped) {
	const String locale = p_locale_func ? p_locale_func() : String();
	ERR_FAIL_COND_V_MSG(locale.length() < 2, p_path, vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale));

	String new_path = p_path;
	int best_score = 0;
	for (const String &res : p_remaps) {
		const int split = res.rfind_char(':');
		if (split == -1) {
			continue;
		}
		const String l = res.substr(split + 1).strip_edges();
		const int score = p_compare_locales_func ? p_compare_locales_func(locale, l) : 0;
		// Of equal scores the later entry wins; an exact match ends the search.
		if (score > 0 && score >= best_score) {
			new_path = res.left(split);
			best_score = score;
			if (score == 10) {
				break;
			}
		}
	}

	if (r_translation_remapped) {
		*r_translation_remapped = true;
	}

	// An imported target exists through its ".import" file.
	if (!FileAccess::exists(new_path + ".import") && !FileAccess::exists(new_path + ".remap") && !FileAccess::exists(new_path)) {
		WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
		new_path = p_path;
	}
	return new_path;
}

} // namespace

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	String new_path = p_path;

	const Vector<String> *remaps = translation_remaps.getptr(p_path);
	if (remaps) {
		// An unusable locale skips only this step: "uid://" and ".remap" still apply.
		new_path = _translation_remap(p_path, *remaps, locale_func, compare_locales_func, r_translation_remapped);
	}

	new_path = ResourceUID::ensure_path(new_path);

	// A ".remap" file: a "remap" section whose "path" names the file to load.
	if (FileAccess::exists(new_path + ".remap")) {
		Error err;
		Ref<FileAccess> f = FileAccess::open(new_path + ".remap", FileAccess::READ, &err);
		if (f.is_valid()) {
			ConfigTextReader reader(f);
			while (true) {
				err = reader.next();
				if (err == ERR_FILE_EOF) {
					break;
				} else if (err != OK) {
					ERR_PRINT(vformat("Parse error: %s.remap:%d error: %s.", p_path, reader.lines, reader.error_text));
					break;
				}

				if (reader.assign == "path") {
					new_path = reader.value;
					break;
				} else if (reader.tag.name != "remap") {
					break;
				}
			}
		}
	}

	return new_path;
}

String ResourceLoader::path_remap(const String &p_path) {
	return _path_remap(p_path);
}

String ResourceLoader::import_remap(const String &p_path) {
	ResourceFormatImporter *importer = ResourceFormatImporter::get_singleton();
	if (importer && importer->recognize_path(p_path)) {
		return importer->get_internal_resource_path(p_path);
	}
	return p_path;
}

void ResourceLoader::load_translation_remaps() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting("internationalization/locale/translation_remaps")) {
		return;
	}

	const Dictionary remaps = settings->get_setting_with_override("internationalization/locale/translation_remaps");
	for (const Variant &key : remaps.get_key_list()) {
		const Array langs = remaps[key];
		Vector<String> lang_remaps;
		lang_remaps.resize(langs.size());
		String *w = lang_remaps.ptrw();
		int i = 0;
		for (const Variant &lang : langs) {
			w[i++] = lang;
		}
		translation_remaps[String(key)] = lang_remaps;
	}
}

void ResourceLoader::clear_translation_remaps() {
	translation_remaps.clear();
	MutexLock lock(ResourceCache::mutex);
	ResourceCache::translation_remapped_list.clear();
}

void ResourceLoader::reload_translation_remaps() {
	// Reloading loads files and may need the cache lock itself: copy first.
	// Counted resources are held meanwhile; one already dying is left out.
	LocalVector<Resource *> to_reload;
	LocalVector<Ref<Resource>> held;
	{
		MutexLock lock(ResourceCache::mutex);
		for (SelfList<Resource> *E = ResourceCache::translation_remapped_list.first(); E; E = E->next()) {
			Resource *res = E->self();
			if (res->is_referenced()) {
				Ref<Resource> ref(res);
				if (ref.is_null()) {
					continue;
				}
				held.push_back(ref);
			}
			to_reload.push_back(res);
		}
	}
	for (Resource *res : to_reload) {
		res->reload_from_file();
	}
}
