#include "core/object/object.h"

#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Slot index and validator of an id.
uint32_t slot_of(ObjectID p_id) {
	return (uint64_t)p_id & 0xFFFFFF;
}
uint64_t validator_of(ObjectID p_id) {
	return ((uint64_t)p_id >> 24) & ((uint64_t(1) << 39) - 1);
}

std::vector<std::string> *event_log = nullptr;

void log_event(const std::string &p_event) {
	if (event_log) {
		event_log->push_back(p_event);
	}
}

// A three-level hierarchy whose middle class declares no hooks of its own.
class ChainBase : public Object {
	OVCLASS(ChainBase, Object);

public:
	static inline int bind_count = 0;
	bool cancel_on_predelete = false;

	bool can_revert(const StringName &p_name) const { return _property_can_revert_chain(p_name); }
	void property_list(List<PropertyInfo> *p_list, bool p_reversed) const { _get_property_list_chain(p_list, p_reversed); }
	void validate(PropertyInfo &p_property) const { _validate_property_chain(p_property); }

protected:
	static void _bind_methods() { bind_count++; }
	void _validate_property(PropertyInfo &p_property) const { p_property.hint_string += "base;"; }
	void _notification(int p_what) {
		log_event("base:" + std::to_string(p_what));
		if (p_what == NOTIFICATION_PREDELETE && cancel_on_predelete) {
			cancel_free();
		}
	}
	bool _property_can_revert(const StringName &p_name) const {
		log_event("base:revert");
		return p_name == "base_prop";
	}
};

class ChainMiddle : public ChainBase {
	OVCLASS(ChainMiddle, ChainBase);
};

class ChainLeaf : public ChainMiddle {
	OVCLASS(ChainLeaf, ChainMiddle);

public:
	static inline int bind_count = 0;
	static inline bool destroyed = false;
	~ChainLeaf() override { destroyed = true; }

protected:
	static void _bind_methods() { bind_count++; }
	void _notification(int p_what) { log_event("leaf:" + std::to_string(p_what)); }
	void _get_property_list(List<PropertyInfo> *p_list) const { p_list->push_back(PropertyInfo(Variant::INT, "leaf_dynamic")); }
	void _validate_property(PropertyInfo &p_property) const { p_property.hint_string += "leaf;"; }
	bool _property_can_revert(const StringName &p_name) const {
		log_event("leaf:revert");
		return p_name == "leaf_prop";
	}
};

class Unrelated : public Object {
	OVCLASS(Unrelated, Object);
};

struct EventLogScope {
	std::vector<std::string> events;
	EventLogScope() { event_log = &events; }
	~EventLogScope() { event_log = nullptr; }
};

} // namespace

TEST(ObjectID, BitsAndNullIdentity) {
	const ObjectID null_id;
	EXPECT_TRUE(null_id.is_null());
	EXPECT_FALSE(null_id.is_valid());

	const ObjectID ref_id(uint64_t(1) << 63 | (uint64_t(5) << 24) | 7);
	EXPECT_TRUE(ref_id.is_ref_counted());
	EXPECT_TRUE(ref_id.is_valid());
	EXPECT_EQ(ObjectID((int64_t)ref_id), ref_id); // Round trip through a signed integer.
	EXPECT_EQ(ref_id.hash(), hash_one_uint64((uint64_t)ref_id));

	Object *obj = memnew(Object);
	RefCounted *rc = memnew(RefCounted);
	EXPECT_FALSE(obj->get_instance_id().is_ref_counted());
	EXPECT_TRUE(rc->get_instance_id().is_ref_counted());
	EXPECT_NE(validator_of(obj->get_instance_id()), 0u);
	EXPECT_EQ(ObjectDB::get_instance(obj->get_instance_id()), obj);
	EXPECT_EQ(ObjectDB::get_instance(null_id), nullptr);
	// The reference-counted bit takes no part in lookups.
	EXPECT_EQ(ObjectDB::get_instance(ObjectID((uint64_t)rc->get_instance_id() & ~(uint64_t(1) << 63))), rc);
	memdelete(obj);
	memdelete(rc);
}

TEST(ObjectDB, FreedSlotIsReusedWithNewValidator) {
	const uint32_t count_before = ObjectDB::get_object_count();
	Object *a = memnew(Object);
	const ObjectID a_id = a->get_instance_id();
	EXPECT_EQ(ObjectDB::get_object_count(), count_before + 1);
	memdelete(a);
	EXPECT_EQ(ObjectDB::get_object_count(), count_before);
	EXPECT_EQ(ObjectDB::get_instance(a_id), nullptr);

	Object *b = memnew(Object);
	const ObjectID b_id = b->get_instance_id();
	EXPECT_EQ(slot_of(b_id), slot_of(a_id));
	EXPECT_EQ(validator_of(b_id), validator_of(a_id) + 1);
	// The stale id never finds the object that took its slot.
	EXPECT_EQ(ObjectDB::get_instance(a_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(b_id), b);
	memdelete(b);
}

TEST(ObjectDB, GrowsAndReusesEverySlot) {
	const uint32_t count_before = ObjectDB::get_object_count();
	std::vector<Object *> objects;
	std::vector<ObjectID> ids;
	for (int i = 0; i < 300; i++) {
		objects.push_back(memnew(Object));
		ids.push_back(objects.back()->get_instance_id());
	}
	std::vector<uint32_t> slots;
	for (ObjectID id : ids) {
		slots.push_back(slot_of(id));
	}
	std::sort(slots.begin(), slots.end());
	EXPECT_EQ(std::unique(slots.begin(), slots.end()), slots.end());

	// Free every other object; the others stay reachable.
	for (size_t i = 0; i < objects.size(); i += 2) {
		memdelete(objects[i]);
	}
	for (size_t i = 0; i < objects.size(); i++) {
		EXPECT_EQ(ObjectDB::get_instance(ids[i]), i % 2 == 0 ? nullptr : objects[i]);
	}
	// New objects take the freed slots, most recently freed first.
	Object *again = memnew(Object);
	EXPECT_EQ(slot_of(again->get_instance_id()), slot_of(ids[298]));
	memdelete(again);
	for (size_t i = 1; i < objects.size(); i += 2) {
		memdelete(objects[i]);
	}
	EXPECT_EQ(ObjectDB::get_object_count(), count_before);
}

TEST(ObjectDB, LookupBeyondTableIsReported) {
	ErrorCapture capture;
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t((uint64_t(1) << 24) | 0xFFFFFF))), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
	EXPECT_EQ(capture.errors[0].function, "get_instance");
	EXPECT_EQ(capture.errors[0].file, "core/object/object_db.cpp");

	// The null identifier finds nothing, silently, even before the table has slots.
	capture.clear();
	EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
	EXPECT_TRUE(capture.errors.empty());
}

TEST(ObjectDB, ThreadsCreateLookUpAndFree) {
	const uint32_t count_before = ObjectDB::get_object_count();
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 2000;
	std::atomic<int> failures = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&failures]() {
			std::vector<Object *> mine;
			std::vector<ObjectID> freed;
			for (int i = 0; i < ROUNDS; i++) {
				Object *obj = (i % 3 == 0) ? memnew(RefCounted) : memnew(Object);
				mine.push_back(obj);
				if (ObjectDB::get_instance(obj->get_instance_id()) != obj) {
					failures++;
				}
				if (i % 4 == 3) {
					// Free two, keep the rest for a while.
					for (int k = 0; k < 2; k++) {
						freed.push_back(mine.back()->get_instance_id());
						memdelete(mine.back());
						mine.pop_back();
					}
				}
			}
			for (ObjectID id : freed) {
				if (ObjectDB::get_instance(id) != nullptr) {
					failures++;
				}
			}
			for (Object *obj : mine) {
				if (ObjectDB::get_instance(obj->get_instance_id()) != obj) {
					failures++;
				}
				memdelete(obj);
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(failures.load(), 0);
	EXPECT_EQ(ObjectDB::get_object_count(), count_before);
}

// The leak report empties the registry, so it runs in a child process.
TEST(ObjectDBDeathTest, LeakReportAtCleanup) {
	EXPECT_EXIT(
			{
				ErrorCapture capture;
				std::vector<std::string> lines;
				PrintHandlerList handler;
				handler.userdata = &lines;
				handler.callback = [](void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
					if (!p_error) {
						((std::vector<std::string> *)p_userdata)->push_back(to_std(p_string));
					}
				};
				add_print_handler(&handler);
				OS::get_singleton()->set_stdout_enabled(false);
				std::string wrong;
				auto check = [&wrong](bool p_ok, const char *p_what) {
					if (!p_ok) {
						wrong += std::string(p_what) + "; ";
					}
				};

				// Quiet without --verbose: the warning only.
				Object *plain = memnew(Object);
				ObjectDB::cleanup();
				check(capture.errors.size() == 1 && lines.empty(), "quiet report");
				check(!capture.errors.empty() && capture.errors[0].error == "ObjectDB instances leaked at exit (run with --verbose for details).", "warning text");
				check(!capture.errors.empty() && capture.errors[0].type == ERROR_TYPE_WARNING && capture.errors[0].function == "cleanup", "warning kind");
				memdelete(plain); // Destroyed after the table is gone: nothing to release.

				// With --verbose: one line per leaked object, then the hint.
				OS::get_singleton()->set_verbose_stdout(true);
				capture.clear();
				Object *obj = memnew(Object);
				RefCounted *rc = memnew(RefCounted);
				const std::string obj_line = "Leaked instance: Object:" + std::to_string((uint64_t)obj->get_instance_id());
				const std::string rc_line = "Leaked instance: RefCounted:" + std::to_string((uint64_t)rc->get_instance_id()) + " - Reference count: 1";
				ObjectDB::cleanup();
				check(capture.errors.size() == 1, "verbose warning");
				check(lines.size() == 3, "verbose line count");
				check(lines.size() == 3 && lines[0] == obj_line && lines[1] == rc_line, "leak lines");
				check(lines.size() == 3 && lines[2] == "Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).", "hint");
				for (const std::string &line : lines) {
					fprintf(stderr, "%s\n", line.c_str());
				}
				memdelete(rc);
				memdelete(obj);

				// Nothing alive: no report.
				capture.clear();
				lines.clear();
				ObjectDB::cleanup();
				check(capture.errors.empty() && lines.empty(), "empty registry");
				remove_print_handler(&handler);
				fprintf(stderr, "%s\n", wrong.empty() ? "leak report ok" : wrong.c_str());
				exit(0);
			},
			::testing::ExitedWithCode(0), "leak report ok");
}

TEST(OVType, RecordsAndNameHierarchy) {
	const OVType &object_type = Object::get_ovtype_static();
	EXPECT_EQ(object_type.get_super_type(), nullptr);
	ASSERT_EQ(object_type.get_name_hierarchy().size(), 1);
	EXPECT_EQ(object_type.get_name(), StringName("Object"));

	const OVType &leaf = ChainLeaf::get_ovtype_static();
	EXPECT_EQ(&leaf, &ChainLeaf::get_ovtype_static()); // One record per class.
	EXPECT_EQ(leaf.get_super_type(), &ChainMiddle::get_ovtype_static());
	EXPECT_EQ(ChainMiddle::get_ovtype_static().get_super_type(), &ChainBase::get_ovtype_static());
	const Vector<StringName> &names = leaf.get_name_hierarchy();
	ASSERT_EQ(names.size(), 4);
	EXPECT_EQ(names[0], StringName("ChainLeaf"));
	EXPECT_EQ(names[1], StringName("ChainMiddle"));
	EXPECT_EQ(names[2], StringName("ChainBase"));
	EXPECT_EQ(names[3], StringName("Object"));
	EXPECT_EQ(ChainLeaf::get_class_static(), StringName("ChainLeaf"));
}

namespace {
class LateClass : public Object {
	OVCLASS(LateClass, Object);

public:
	static inline std::atomic<int> bind_count = 0;

protected:
	static void _bind_methods() { bind_count++; }
};
} // namespace

// Threads that create the first objects of a class at once make one record
// and register the class once.
TEST(OVType, ConcurrentFirstUseRegistersOnce) {
	std::vector<const OVType *> seen(8);
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&seen, i]() {
			LateClass *obj = memnew(LateClass);
			seen[i] = &obj->get_type_record();
			memdelete(obj);
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	for (const OVType *type : seen) {
		EXPECT_EQ(type, seen[0]);
	}
	EXPECT_EQ(LateClass::bind_count, 1);
}

TEST(Object, ClassQueriesAndCasts) {
	ChainLeaf *leaf = memnew(ChainLeaf);
	Object *as_object = leaf;
	EXPECT_EQ(leaf->get_class_name(), StringName("ChainLeaf"));
	EXPECT_EQ(to_std(leaf->get_class()), "ChainLeaf");
	EXPECT_TRUE(leaf->is_class("ChainMiddle"));
	EXPECT_TRUE(leaf->is_class("Object"));
	EXPECT_FALSE(leaf->is_class("Unrelated"));
	EXPECT_FALSE(leaf->is_class("Chain"));

	EXPECT_EQ(Object::cast_to<ChainBase>(as_object), leaf);
	EXPECT_EQ(Object::cast_to<ChainLeaf>(as_object), leaf);
	EXPECT_EQ(Object::cast_to<Unrelated>(as_object), nullptr);
	EXPECT_EQ(Object::cast_to<RefCounted>(as_object), nullptr);
	EXPECT_EQ(Object::cast_to<ChainBase>((Object *)nullptr), nullptr);
	const Object *const_object = as_object;
	EXPECT_EQ(Object::cast_to<ChainMiddle>(const_object), leaf);

	// An ancestor does not accept a descendant's marker.
	ChainBase *base = memnew(ChainBase);
	EXPECT_EQ(Object::cast_to<ChainLeaf>((Object *)base), nullptr);
	EXPECT_TRUE(base->is_class_ptr(Object::get_class_ptr_static()));

	// Known bases are tested by their bit.
	RefCounted *rc = memnew(RefCounted);
	EXPECT_TRUE(rc->is_ref_counted());
	EXPECT_EQ(rc->get_known_bases(), (uint32_t)Object::KNOWN_BASE_REF_COUNTED);
	EXPECT_EQ(Object::cast_to<RefCounted>((Object *)rc), rc);
	EXPECT_FALSE(leaf->is_ref_counted());
	EXPECT_EQ(ObjectDB::get_instance<ChainBase>(leaf->get_instance_id()), leaf);
	EXPECT_EQ(ObjectDB::get_instance<Unrelated>(leaf->get_instance_id()), nullptr);

	memdelete(rc);
	memdelete(base);
	memdelete(leaf);
}

TEST(Object, DefaultTextForm) {
	Object *obj = memnew(Object);
	RefCounted *rc = memnew(RefCounted);
	EXPECT_EQ(to_std(obj->to_string()), "<Object#" + std::to_string((int64_t)obj->get_instance_id()) + ">");
	// Bit 63 makes a reference-counted object's id negative.
	const std::string rc_text = to_std(rc->to_string());
	EXPECT_EQ(rc_text, "<RefCounted#" + std::to_string((int64_t)rc->get_instance_id()) + ">");
	EXPECT_EQ(rc_text.rfind("<RefCounted#-", 0), 0u);
	memdelete(rc);
	memdelete(obj);
}

TEST(Object, InitializationRegistersEachClassOnce) {
	ChainLeaf *a = memnew(ChainLeaf);
	ChainLeaf *b = memnew(ChainLeaf);
	ChainMiddle *m = memnew(ChainMiddle);
	// ChainMiddle has no binder of its own: ChainBase's is not run again for it.
	EXPECT_EQ(ChainBase::bind_count, 1);
	EXPECT_EQ(ChainLeaf::bind_count, 1);
	memdelete(m);
	memdelete(b);
	memdelete(a);
}

TEST(Object, NotificationChainOrder) {
	EventLogScope scope;
	ChainLeaf *leaf = memnew(ChainLeaf);
	// Post-initialisation runs forward: base first.
	EXPECT_EQ(scope.events, (std::vector<std::string>{ "base:0", "leaf:0" }));

	scope.events.clear();
	leaf->notification(42);
	leaf->notification(43, true);
	EXPECT_EQ(scope.events, (std::vector<std::string>{ "base:42", "leaf:42", "leaf:43", "base:43" }));

	// Pre-deletion runs reversed: the delete notice, then the release notice.
	scope.events.clear();
	ChainLeaf::destroyed = false;
	memdelete(leaf);
	EXPECT_TRUE(ChainLeaf::destroyed);
	EXPECT_EQ(scope.events, (std::vector<std::string>{ "leaf:1", "base:1", "leaf:3", "base:3" }));
}

TEST(Object, CancelFreeKeepsTheObjectAlive) {
	EventLogScope scope;
	ChainLeaf *leaf = memnew(ChainLeaf);
	const ObjectID id = leaf->get_instance_id();
	leaf->cancel_on_predelete = true;
	scope.events.clear();
	ChainLeaf::destroyed = false;

	EXPECT_FALSE(predelete_handler(leaf));
	memdelete(leaf); // Refused again.
	EXPECT_FALSE(ChainLeaf::destroyed);
	EXPECT_EQ(ObjectDB::get_instance(id), leaf);
	// No release notice was sent, and the class name still comes from the cache.
	EXPECT_EQ(std::count(scope.events.begin(), scope.events.end(), "leaf:3"), 0);
	EXPECT_EQ(leaf->get_class_name(), StringName("ChainLeaf"));

	leaf->cancel_on_predelete = false;
	memdelete(leaf);
	EXPECT_TRUE(ChainLeaf::destroyed);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(Object, QueryChainsStopAtFirstAnswer) {
	EventLogScope scope;
	ChainLeaf *leaf = memnew(ChainLeaf);
	struct Case {
		const char *name;
		bool result;
		std::vector<std::string> events;
	};
	const Case cases[] = {
		{ "leaf_prop", true, { "leaf:revert" } }, // The class's own handler answers first.
		{ "base_prop", true, { "leaf:revert", "base:revert" } },
		{ "missing", false, { "leaf:revert", "base:revert" } },
	};
	for (const Case &c : cases) {
		scope.events.clear();
		EXPECT_EQ(leaf->can_revert(c.name), c.result) << c.name;
		EXPECT_EQ(scope.events, c.events) << c.name;
	}
	memdelete(leaf);
}

TEST(Object, PropertyListAndValidationChains) {
	ChainLeaf *leaf = memnew(ChainLeaf);
	auto names = [leaf](bool p_reversed) {
		List<PropertyInfo> list;
		leaf->property_list(&list, p_reversed);
		std::vector<std::string> result;
		for (const PropertyInfo &pi : list) {
			if (pi.usage == PROPERTY_USAGE_CATEGORY) {
				EXPECT_EQ(pi.type, Variant::NIL);
				EXPECT_EQ(pi.hint_string, pi.name);
				EXPECT_EQ(pi.class_name, StringName());
			}
			result.push_back(to_std(pi.name));
		}
		return result;
	};
	// One category per declared class; a class's own entries follow its category.
	EXPECT_EQ(names(false), (std::vector<std::string>{ "ChainBase", "ChainMiddle", "ChainLeaf", "leaf_dynamic" }));
	EXPECT_EQ(names(true), (std::vector<std::string>{ "ChainLeaf", "leaf_dynamic", "ChainMiddle", "ChainBase" }));

	// Validation runs from the base class down.
	PropertyInfo pi(Variant::INT, "value");
	leaf->validate(pi);
	EXPECT_EQ(to_std(pi.hint_string), "base;leaf;");
	memdelete(leaf);
}

TEST(Object, FlagsAndTranslationDomain) {
	Object *obj = memnew(Object);
	EXPECT_TRUE(obj->can_translate_messages());
	EXPECT_FALSE(obj->is_blocking_signals());
	EXPECT_FALSE(obj->is_queued_for_deletion());
	obj->set_block_signals(true);
	obj->set_message_translation(false);
	EXPECT_TRUE(obj->is_blocking_signals());
	EXPECT_FALSE(obj->can_translate_messages());
	EXPECT_EQ(obj->get_known_bases(), 0u); // State flags stay out of the known-base mask.
	EXPECT_EQ(obj->get_translation_domain(), StringName());
	obj->set_translation_domain("game");
	EXPECT_EQ(obj->get_translation_domain(), StringName("game"));
	memdelete(obj);
}

namespace {

struct BindingRecorder {
	static inline std::vector<std::string> events;
	static void *create(void *p_token, void *p_instance) {
		events.push_back("create:" + std::to_string((uintptr_t)p_token));
		return (void *)((uintptr_t)p_token * 100);
	}
	static void free(void *p_token, void *p_instance, void *p_binding) {
		events.push_back("free:" + std::to_string((uintptr_t)p_token) + ":" + std::to_string((uintptr_t)p_binding));
	}
};

const OVExtensionInstanceBindingCallbacks recorder_callbacks = { BindingRecorder::create, BindingRecorder::free, nullptr };

void *token(uintptr_t p_value) {
	return (void *)p_value;
}

} // namespace

TEST(Object, InstanceBindings) {
	BindingRecorder::events.clear();
	Object *obj = memnew(Object);
	EXPECT_EQ(obj->get_instance_binding(token(1), nullptr), nullptr);
	EXPECT_EQ(obj->get_instance_binding(token(1), &recorder_callbacks), (void *)100);
	EXPECT_EQ(obj->get_instance_binding(token(1), &recorder_callbacks), (void *)100); // The creator runs once.
	EXPECT_EQ(obj->get_instance_binding(token(2), &recorder_callbacks), (void *)200);
	EXPECT_EQ(obj->get_instance_binding(token(3), &recorder_callbacks), (void *)300); // The table grows past 2.
	EXPECT_EQ(BindingRecorder::events, (std::vector<std::string>{ "create:1", "create:2", "create:3" }));

	// Freeing the first keeps the others in order.
	BindingRecorder::events.clear();
	obj->free_instance_binding(token(1));
	obj->free_instance_binding(token(9)); // No entry: nothing happens.
	EXPECT_EQ(obj->get_instance_binding(token(1), nullptr), nullptr);
	EXPECT_EQ(obj->get_instance_binding(token(3), nullptr), (void *)300);
	EXPECT_EQ(obj->get_instance_binding(token(4), &recorder_callbacks), (void *)400);

	// The destructor frees the rest in table order.
	memdelete(obj);
	EXPECT_EQ(BindingRecorder::events, (std::vector<std::string>{ "free:1:100", "create:4", "free:2:200", "free:3:300", "free:4:400" }));
}

TEST(Object, SetInstanceBindingOnlyOnce) {
	ErrorCapture capture;
	BindingRecorder::events.clear();
	Object *obj = memnew(Object);
	obj->set_instance_binding(token(5), (void *)55, &recorder_callbacks);
	obj->set_instance_binding(token(6), (void *)66, &recorder_callbacks);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.");
	EXPECT_EQ(capture.errors[0].function, "set_instance_binding");
	EXPECT_EQ(obj->get_instance_binding(token(5), nullptr), (void *)55);
	EXPECT_EQ(obj->get_instance_binding(token(6), nullptr), nullptr);
	memdelete(obj);
	EXPECT_EQ(BindingRecorder::events, (std::vector<std::string>{ "free:5:55" }));
}
