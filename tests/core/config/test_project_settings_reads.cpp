// Setting reads with feature overrides: random write sequences checked
// against a plain model of the resolution rules, and readers on several
// threads while writers add overrides, remove them and add project tags.

#include "project_settings_fixture.h"

#include "core/math/random_pcg.h"

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The resolution rules written out plainly: the settings that exist, the
// (tag, override name) pairs of each base name in registration order, and the
// tags that the system or the project has.
struct ReadsModel {
	std::map<std::string, int> values;
	std::map<std::string, std::vector<std::pair<std::string, std::string>>> pairs;
	std::set<std::string> project_tags;

	void write(const std::string &p_name, int p_value) {
		auto it = values.find(p_name);
		if (it != values.end() && it->second == p_value) {
			return; // An unchanged value registers nothing.
		}
		const size_t dot = p_name.find('.');
		if (dot != std::string::npos) {
			std::vector<std::pair<std::string, std::string>> &list = pairs[p_name.substr(0, dot)];
			size_t from = dot + 1;
			while (true) {
				const size_t next = p_name.find('.', from);
				const std::pair<std::string, std::string> entry(p_name.substr(from, next == std::string::npos ? std::string::npos : next - from), p_name);
				bool known = false;
				for (const auto &e : list) {
					known = known || e == entry;
				}
				if (!known) {
					list.push_back(entry);
				}
				if (next == std::string::npos) {
					break;
				}
				from = next + 1;
			}
		}
		values[p_name] = p_value;
	}

	// -1 for a missing setting.
	int resolve(const std::string &p_base, const std::set<std::string> &p_system_tags) const {
		auto list = pairs.find(p_base);
		if (list != pairs.end()) {
			for (const auto &e : list->second) {
				const bool tag = p_system_tags.count(e.first) || project_tags.count(e.first);
				if (tag && values.count(e.second)) {
					return values.at(e.second);
				}
			}
		}
		auto it = values.find(p_base);
		return it == values.end() ? -1 : it->second;
	}
};

int reads_value(const Variant &p_value) {
	return p_value.get_type() == Variant::NIL ? -1 : int(p_value);
}

} // namespace

TEST_F(SettingsTest, OverrideReadsMatchAPlainModelOnRandomWrites) {
	const char *bases[] = { "a", "b", "c" };
	// None of these is a build, platform or movie tag.
	const char *tags[] = { "pc", "mobile", "demo", "web" };
	// The project's tags are never removed, so they carry over between runs.
	std::set<std::string> project_tags;
	for (uint64_t seed = 1; seed <= 40; seed++) {
		ProjectSettingsTestAccess::empty(ps);
		ReadsModel model;
		model.project_tags = project_tags;
		RandomPCG rng(seed);
		os->features.clear();
		for (int step = 0; step < 60; step++) {
			const uint32_t action = rng.rand() % 10;
			const std::string base = bases[rng.rand() % 3];
			if (action < 4) {
				// An override with one or two tags, or the base itself.
				std::string name = base;
				const uint32_t count = rng.rand() % 3;
				for (uint32_t i = 0; i < count; i++) {
					name += std::string(".") + tags[rng.rand() % 4];
				}
				const int value = (int)(rng.rand() % 4);
				ps->set_setting(String::utf8(name.c_str()), value);
				model.write(name, value);
			} else if (action < 6) {
				// Removing an override or a base (also one that does not exist).
				const std::string name = rng.rand() % 2 ? base : base + "." + tags[rng.rand() % 4];
				ps->set_setting(String::utf8(name.c_str()), Variant());
				model.values.erase(name);
			} else if (action < 7) {
				const std::string tag = tags[rng.rand() % 4];
				ps->set_setting("_custom_features", String::utf8(tag.c_str()));
				model.project_tags.insert(tag);
				project_tags.insert(tag);
			} else if (action < 8) {
				const std::string tag = tags[rng.rand() % 4];
				if (os->features.count(tag)) {
					os->features.erase(tag);
				} else {
					os->features.insert(tag);
				}
			} else {
				ps->clear(String::utf8(base.c_str()));
				model.values.erase(base);
			}
			for (const char *b : bases) {
				ASSERT_EQ(reads_value(ps->get_setting_with_override(b)), model.resolve(b, os->features)) << "seed " << seed << " step " << step << " base " << b;
			}
		}
	}
}

TEST_F(SettingsTest, OverrideReadsOnManyThreadsSeeWholeValues) {
	ps->set_setting("r/plain", 1);
	ps->set_setting("r/over", 10);
	ps->set_setting("r/over.mobile", 20);
	ps->set_setting("r/late", 5);
	os->features = { "pc" }; // Not changed while the readers run.

	std::atomic<bool> stop = false;
	std::atomic<int> bad = 0;
	std::vector<std::thread> readers;
	for (int t = 0; t < 4; t++) {
		readers.emplace_back([&] {
			while (!stop) {
				// r/over.pc comes and goes, r/over.mobile never applies, the
				// "demo" tag arrives from the project.
				const int over = reads_value(ps->get_setting_with_override("r/over"));
				if (over != 10 && over != 30 && over != 40) {
					bad++;
				}
				const int late = reads_value(ps->get_setting_with_override("r/late"));
				if (late != 5 && late != 6) {
					bad++;
				}
				if (reads_value(ps->get_setting_with_override("r/plain")) != 1 || !ps->has_setting("r/plain")) {
					bad++;
				}
				bool valid = false;
				if (int(ps->get("r/plain", &valid)) != 1 || !valid) {
					bad++;
				}
			}
		});
	}
	std::thread writer([&] {
		for (int i = 0; i < 400; i++) {
			ps->set_setting("r/over.pc", 30);
			ps->set_setting("r/over.pc", Variant());
			ps->set_setting("r/fill" + String::num_int64(i), i); // The maps grow.
			if (i == 200) {
				ps->set_setting("r/late.demo", 6);
				ps->set_setting("_custom_features", "demo");
			}
		}
		ps->set_setting("r/over.web.pc", 40);
	});
	writer.join();
	stop = true;
	for (std::thread &t : readers) {
		t.join();
	}
	EXPECT_EQ(bad.load(), 0);
	EXPECT_EQ(int(ps->get_setting_with_override("r/over")), 40);
	EXPECT_EQ(int(ps->get_setting_with_override("r/late")), 6);
	EXPECT_TRUE(errors->errors.empty());
}
