// Translation lookups through the translation server (plain, with a context,
// plural) beside the C library's gettext (dcgettext, dcgettext with the
// context joined by EOT as pgettext does, dcngettext) on the same catalog: a
// .po file made here, compiled by msgfmt into a temporary folder that
// bindtextdomain points at. The compact catalog (OptimizedTranslation, a
// hashed lookup like a .mo file) is measured through a domain of its own.
//
// Keys are interned names for the server, as objects hand them to it, and C
// strings for gettext.

#include "bench/bench_main.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"

#include <benchmark/benchmark.h>

#include <libintl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

constexpr int MESSAGE_COUNT = 1000;
constexpr int CONTEXT_COUNT = 200;
constexpr int PLURAL_COUNT = 200;
const char *const DOMAIN = "orvexbench";

struct Message {
	std::string context;
	std::string source;
	std::string source_plural;
	std::string translated;
	std::string translated_plural;
};

std::vector<Message> messages;
std::vector<Message> context_messages;
std::vector<Message> plural_messages;

TranslationServer *server = nullptr;
Ref<TranslationDomain> optimized_domain;
std::vector<StringName> keys;
std::vector<StringName> context_keys;
std::vector<StringName> contexts;
std::vector<StringName> plural_keys;
std::vector<StringName> plural_keys_plural;
std::vector<std::string> context_ids; // context, EOT, source: the key of pgettext

void make_catalog() {
	for (int i = 0; i < MESSAGE_COUNT; i++) {
		messages.push_back({ "", "Message number " + std::to_string(i), "", "Nachricht Nummer " + std::to_string(i), "" });
	}
	for (int i = 0; i < CONTEXT_COUNT; i++) {
		context_messages.push_back({ "menu", "Message number " + std::to_string(i), "", "Menüeintrag " + std::to_string(i), "" });
	}
	for (int i = 0; i < PLURAL_COUNT; i++) {
		plural_messages.push_back({ "", "%d file in folder " + std::to_string(i), "%d files in folder " + std::to_string(i), "%d Datei in Ordner " + std::to_string(i), "%d Dateien in Ordner " + std::to_string(i) });
	}
}

std::string po_escape(const std::string &p_text) {
	std::string out;
	for (char c : p_text) {
		if (c == '"' || c == '\\') {
			out.push_back('\\');
		}
		out.push_back(c);
	}
	return out;
}

bool run_program(const std::vector<std::string> &p_args) {
	std::vector<char *> argv;
	for (const std::string &a : p_args) {
		argv.push_back(const_cast<char *>(a.c_str()));
	}
	argv.push_back(nullptr);
	pid_t pid;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
		return false;
	}
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes the catalog as de/LC_MESSAGES/orvexbench.mo under p_dir.
bool make_mo(const std::string &p_dir) {
	const std::string po_path = p_dir + "/orvexbench.po";
	FILE *f = fopen(po_path.c_str(), "w");
	if (!f) {
		return false;
	}
	fprintf(f, "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n");
	for (const Message &m : messages) {
		fprintf(f, "msgid \"%s\"\nmsgstr \"%s\"\n\n", po_escape(m.source).c_str(), po_escape(m.translated).c_str());
	}
	for (const Message &m : context_messages) {
		fprintf(f, "msgctxt \"%s\"\nmsgid \"%s\"\nmsgstr \"%s\"\n\n", m.context.c_str(), po_escape(m.source).c_str(), po_escape(m.translated).c_str());
	}
	for (const Message &m : plural_messages) {
		fprintf(f, "msgid \"%s\"\nmsgid_plural \"%s\"\nmsgstr[0] \"%s\"\nmsgstr[1] \"%s\"\n\n", po_escape(m.source).c_str(), po_escape(m.source_plural).c_str(), po_escape(m.translated).c_str(), po_escape(m.translated_plural).c_str());
	}
	fclose(f);
	mkdir((p_dir + "/de").c_str(), 0700);
	mkdir((p_dir + "/de/LC_MESSAGES").c_str(), 0700);
	return run_program({ "msgfmt", "-o", p_dir + "/de/LC_MESSAGES/orvexbench.mo", po_path });
}

StringName name(const std::string &p_text) {
	return StringName(String::utf8(p_text.c_str()));
}

// The compact tables of the plain messages, texts stored as they are.
Ref<OptimizedTranslation> make_optimized() {
	const int slots = MESSAGE_COUNT;
	std::map<int, std::vector<const Message *>> by_slot;
	for (const Message &m : messages) {
		by_slot[OptimizedTranslation::text_hash(0, m.source.c_str()) % slots].push_back(&m);
	}
	PackedInt32Array hash_table;
	PackedInt32Array bucket_table;
	PackedByteArray strings;
	hash_table.resize(slots);
	hash_table.fill(-1);
	for (const auto &[slot, bucket] : by_slot) {
		uint32_t seed = 0;
		for (;; seed++) {
			std::map<uint32_t, int> seen;
			bool distinct = true;
			for (const Message *m : bucket) {
				distinct = distinct && seen.emplace(OptimizedTranslation::text_hash(seed, m->source.c_str()), 0).second;
			}
			if (distinct) {
				break;
			}
		}
		hash_table.set(slot, bucket_table.size());
		bucket_table.push_back((int)bucket.size());
		bucket_table.push_back((int)seed);
		for (const Message *m : bucket) {
			bucket_table.push_back((int)OptimizedTranslation::text_hash(seed, m->source.c_str()));
			bucket_table.push_back(strings.size());
			bucket_table.push_back((int)m->translated.size() + 1);
			bucket_table.push_back((int)m->translated.size() + 1);
			for (char c : m->translated) {
				strings.push_back((uint8_t)c);
			}
			strings.push_back(0);
		}
	}
	Ref<OptimizedTranslation> t;
	t.instantiate();
	t->set_locale("de");
	t->set("hash_table", hash_table);
	t->set("bucket_table", bucket_table);
	t->set("strings", strings);
	return t;
}

void make_server() {
	server = memnew(TranslationServer);
	Ref<Translation> t;
	t.instantiate();
	t->set_locale("de");
	for (const Message &m : messages) {
		t->add_message(name(m.source), name(m.translated));
		keys.push_back(name(m.source));
	}
	for (const Message &m : context_messages) {
		t->add_message(name(m.source), name(m.translated), name(m.context));
		context_keys.push_back(name(m.source));
		contexts.push_back(name(m.context));
		context_ids.push_back(m.context + "\x04" + m.source);
	}
	for (const Message &m : plural_messages) {
		Vector<String> forms;
		forms.push_back(String::utf8(m.translated.c_str()));
		forms.push_back(String::utf8(m.translated_plural.c_str()));
		t->add_plural_message(name(m.source), forms);
		plural_keys.push_back(name(m.source));
		plural_keys_plural.push_back(name(m.source_plural));
	}
	server->add_translation(t);
	server->set_locale("de_DE");
	optimized_domain = server->get_or_add_domain("optimized");
	optimized_domain->add_translation(make_optimized());
}

// ratio: BM_Optimized_Translate BM_Gettext_Translate
// ratio: BM_Server_Translate BM_Gettext_Translate
// ratio: BM_Server_TranslateContext BM_Gettext_TranslateContext
// ratio: BM_Server_TranslatePlural BM_Gettext_TranslatePlural
void BM_Server_Translate(benchmark::State &p_state) {
	size_t i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(server->translate(keys[i]));
		i = (i + 1) % keys.size();
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Server_Translate);

void BM_Gettext_Translate(benchmark::State &p_state) {
	size_t i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(dcgettext(DOMAIN, messages[i].source.c_str(), LC_MESSAGES));
		i = (i + 1) % messages.size();
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Gettext_Translate);

void BM_Server_TranslateContext(benchmark::State &p_state) {
	size_t i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(server->translate(context_keys[i], contexts[i]));
		i = (i + 1) % context_keys.size();
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Server_TranslateContext);

void BM_Gettext_TranslateContext(benchmark::State &p_state) {
	size_t i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(dcgettext(DOMAIN, context_ids[i].c_str(), LC_MESSAGES));
		i = (i + 1) % context_ids.size();
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Gettext_TranslateContext);

void BM_Server_TranslatePlural(benchmark::State &p_state) {
	size_t i = 0;
	int n = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(server->translate_plural(plural_keys[i], plural_keys_plural[i], n));
		i = (i + 1) % plural_keys.size();
		n = (n + 1) % 10;
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Server_TranslatePlural);

void BM_Gettext_TranslatePlural(benchmark::State &p_state) {
	size_t i = 0;
	int n = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(dcngettext(DOMAIN, plural_messages[i].source.c_str(), plural_messages[i].source_plural.c_str(), n, LC_MESSAGES));
		i = (i + 1) % plural_messages.size();
		n = (n + 1) % 10;
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Gettext_TranslatePlural);

void BM_Optimized_Translate(benchmark::State &p_state) {
	size_t i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(optimized_domain->translate(keys[i], StringName()));
		i = (i + 1) % keys.size();
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Optimized_Translate);

// The same lookups must give the same texts, or the comparison means nothing.
bool check_peers() {
	for (size_t i = 0; i < messages.size(); i += 97) {
		if (std::string(dcgettext(DOMAIN, messages[i].source.c_str(), LC_MESSAGES)) != messages[i].translated) {
			fprintf(stderr, "gettext gives no translation: is the C.UTF-8 locale there?\n");
			return false;
		}
		const CharString ours = String(server->translate(keys[i])).utf8();
		const CharString optimized = String(optimized_domain->translate(keys[i], StringName())).utf8();
		if (messages[i].translated != ours.get_data() || messages[i].translated != optimized.get_data()) {
			fprintf(stderr, "the server gives another text for \"%s\"\n", messages[i].source.c_str());
			return false;
		}
	}
	const CharString plural = String(server->translate_plural(plural_keys[3], plural_keys_plural[3], 2)).utf8();
	return plural_messages[3].translated_plural == plural.get_data() && plural_messages[3].translated_plural == dcngettext(DOMAIN, plural_messages[3].source.c_str(), plural_messages[3].source_plural.c_str(), 2, LC_MESSAGES);
}

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core;

	char dir_template[] = "/tmp/orvex_translation_bench_XXXXXX";
	const char *dir = mkdtemp(dir_template);
	int result = 1;
	{
		OS *os = memnew(OS);
		make_catalog();
		// gettext translates in any locale but "C" and "POSIX"; LANGUAGE picks the catalog.
		setenv("LANGUAGE", "de", 1);
		setlocale(LC_ALL, "C.UTF-8");
		if (dir && make_mo(dir)) {
			bindtextdomain(DOMAIN, dir);
			bind_textdomain_codeset(DOMAIN, "UTF-8");
			make_server();
			if (check_peers()) {
				result = bench_main::run_benchmarks(argc, argv);
			}
		} else {
			fprintf(stderr, "msgfmt could not compile the catalog\n");
		}

		keys.clear();
		context_keys.clear();
		contexts.clear();
		plural_keys.clear();
		plural_keys_plural.clear();
		optimized_domain.unref();
		if (server) {
			memdelete(server);
		}
		memdelete(os);
	}
	if (dir) {
		unlink((std::string(dir) + "/de/LC_MESSAGES/orvexbench.mo").c_str());
		rmdir((std::string(dir) + "/de/LC_MESSAGES").c_str());
		rmdir((std::string(dir) + "/de").c_str());
		unlink((std::string(dir) + "/orvexbench.po").c_str());
		rmdir(dir);
	}
	return result;
}
