// The gettext catalog reader (TranslationLoaderPO): text PO files and binary
// MO files, told apart by the MO magic; the loaded catalog is then queried.

#include "core/io/file_access_memory.h"
#include "core/io/translation_loader_po.h"
#include "core/string/translation.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Ref<FileAccessMemory> file;
	file.instantiate();
	file->open_custom(p_data, p_size);
	Error err = OK;
	Ref<Translation> translation = TranslationLoaderPO::load_translation(file, &err);
	if (translation.is_null()) {
		return 0;
	}
	List<StringName> messages;
	translation->get_message_list(&messages);
	int n = 0;
	for (const StringName &message : messages) {
		(void)translation->get_message(message);
		(void)translation->get_plural_message(message, message, n++);
		if (n > 64) {
			break;
		}
	}
	return 0;
}
