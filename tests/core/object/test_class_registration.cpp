// Class registration on small synthetic hierarchies: the record fields that
// each kind of registration writes, the resource extension hook, a missing
// record, ancestors registered first and once, the order and stop rules of
// the set, get and revert chains, and the creators with and without
// post-initialisation.

#include "core/io/resource.h"
#include "core/object/class_db_binding.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace class_registration_test {

std::vector<std::string> registration_log;

/* resource classes with and without an extension of their own */

class RegResBase : public Resource {
	OVCLASS(RegResBase, Resource);
	OVRES_BASE_EXTENSION("regbase");
};

class RegResMid : public RegResBase {
	OVCLASS(RegResMid, RegResBase);
};

// Declares the extension that RegResBase declared first.
class RegResTwin : public Resource {
	OVCLASS(RegResTwin, Resource);
	OVRES_BASE_EXTENSION("regbase");
};

class RegShapeBase : public Resource {
	OVCLASS(RegShapeBase, Resource);
	OVRES_BASE_EXTENSION("regshape");
};

class RegShape : public RegShapeBase {
	OVCLASS(RegShape, RegShapeBase);
};

// Loses its record before it is registered.
class RegOrphan : public Resource {
	OVCLASS(RegOrphan, Resource);
	OVRES_BASE_EXTENSION("regorphan");
};

/* kinds */

class RegKindPlain : public Object {
	OVCLASS(RegKindPlain, Object);
};

class RegKindVirtual : public Object {
	OVCLASS(RegKindVirtual, Object);
};

class RegKindAbstract : public Object {
	OVCLASS(RegKindAbstract, Object);
};

// Registered plain, then abstract.
class RegKindTwice : public Object {
	OVCLASS(RegKindTwice, Object);
};

/* initialisation */

class RegInitA : public Object {
	OVCLASS(RegInitA, Object);

protected:
	static void _bind_methods() { registration_log.push_back("bind A"); }
	static void _bind_compatibility_methods() { registration_log.push_back("compat A"); }
};

// No binder of its own.
class RegInitB : public RegInitA {
	OVCLASS(RegInitB, RegInitA);
};

class RegInitC : public RegInitB {
	OVCLASS(RegInitC, RegInitB);

protected:
	static void _bind_methods() { registration_log.push_back("bind C"); }
};

/* chains: hooks answer names that begin with their class's tag */

class RegChainBase : public Object {
	OVCLASS(RegChainBase, Object);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		registration_log.push_back("set base");
		return String(p_name).begins_with("base");
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		registration_log.push_back("get base");
		if (String(p_name).begins_with("base")) {
			r_ret = "from base";
			return true;
		}
		return false;
	}
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		registration_log.push_back("revert base");
		if (String(p_name).begins_with("base")) {
			r_ret = "base default";
			return true;
		}
		return false;
	}
};

// No hooks: its chains are its parent's.
class RegChainMid : public RegChainBase {
	OVCLASS(RegChainMid, RegChainBase);
};

class RegChainLeaf : public RegChainMid {
	OVCLASS(RegChainLeaf, RegChainMid);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		registration_log.push_back("set leaf");
		return String(p_name).begins_with("leaf") || String(p_name).begins_with("base");
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		registration_log.push_back("get leaf");
		if (String(p_name).begins_with("leaf")) {
			r_ret = "from leaf";
			return true;
		}
		return false;
	}
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		registration_log.push_back("revert leaf");
		if (String(p_name).begins_with("leaf")) {
			r_ret = "leaf default";
			return true;
		}
		return false;
	}
};

/* post-initialisation */

class RegPostBase : public Object {
	OVCLASS(RegPostBase, Object);

protected:
	void _notification(int p_what) { registration_log.push_back("base " + std::to_string(p_what)); }
};

class RegPostMutex : public RegPostBase {
	OVCLASS(RegPostMutex, RegPostBase);

protected:
	void _notification(int p_what) { registration_log.push_back("leaf " + std::to_string(p_what)); }
};

// Uses no signal mutex, as nodes do.
class RegPostQuiet : public RegPostBase {
	OVCLASS(RegPostQuiet, RegPostBase);

public:
	bool uses_signal_mutex() const override { return false; }

protected:
	void _notification(int p_what) { registration_log.push_back("leaf " + std::to_string(p_what)); }
};

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Larger than any allocation can be.
class RegHuge : public Object {
	OVCLASS(RegHuge, Object);

public:
	char bytes[size_t(1) << 50];
};
#endif

std::string mapped_class(const char *p_extension) {
	const StringName *mapped = ClassDB::resource_base_extensions.getptr(p_extension);
	return mapped ? to_std(*mapped) : std::string("(none)");
}

// A plain or virtual registration runs the hook of the nearest class that
// declares an extension, mapping it to that class; an abstract one maps
// nothing; the first registration that offers an extension keeps it.
TEST(ClassRegistration, ResourceExtensionHook) {
	ClassDB::register_abstract_class<RegShapeBase>();
	EXPECT_EQ(mapped_class("regshape"), "(none)");
	ClassDB::register_class<RegShape>();
	EXPECT_EQ(mapped_class("regshape"), "RegShapeBase");

	ClassDB::register_class<RegResMid>();
	EXPECT_EQ(mapped_class("regbase"), "RegResBase");
	ClassDB::register_class<RegResTwin>();
	EXPECT_EQ(mapped_class("regbase"), "RegResBase");
	ClassDB::register_class<Resource>();
	EXPECT_EQ(mapped_class("res"), "Resource");

	// One declaration gives the hook and the extension the class answers.
	Ref<RegShape> shape;
	shape.instantiate();
	EXPECT_EQ(to_std(shape->get_base_extension()), "regshape");
	Ref<RegResTwin> twin;
	twin.instantiate();
	EXPECT_EQ(to_std(twin->get_base_extension()), "regbase");
}

TEST(ClassRegistration, RecordFieldsByKind) {
	ClassDB::register_class<RegKindPlain>();
	ClassDB::register_class<RegKindVirtual>(true);
	ClassDB::register_abstract_class<RegKindAbstract>();
	// Abstract after plain keeps the creation function and the virtual flag.
	ClassDB::register_class<RegKindTwice>(true);
	ClassDB::register_abstract_class<RegKindTwice>();

	struct Case {
		const char *name;
		void *marker;
		bool creatable;
		bool is_virtual;
	};
	const Case cases[] = {
		{ "RegKindPlain", RegKindPlain::get_class_ptr_static(), true, false },
		{ "RegKindVirtual", RegKindVirtual::get_class_ptr_static(), true, true },
		{ "RegKindAbstract", RegKindAbstract::get_class_ptr_static(), false, false },
		{ "RegKindTwice", RegKindTwice::get_class_ptr_static(), true, true },
	};
	for (const Case &c : cases) {
		const ClassDB::ClassRecord *record = ClassDB::classes.getptr(c.name);
		ASSERT_NE(record, nullptr) << c.name;
		EXPECT_TRUE(record->exposed) << c.name;
		EXPECT_EQ(record->class_ptr, c.marker) << c.name;
		EXPECT_EQ(record->api, ClassDB::API_CORE) << c.name;
		EXPECT_EQ(ClassDB::can_instantiate(c.name), c.creatable) << c.name;
		EXPECT_EQ(ClassDB::is_virtual(c.name), c.is_virtual) << c.name;
	}

	// Markers are distinct, and each class accepts its own and its ancestors' only.
	EXPECT_NE(RegKindPlain::get_class_ptr_static(), RegKindVirtual::get_class_ptr_static());
	Object *plain = ClassDB::instantiate("RegKindPlain");
	ASSERT_NE(plain, nullptr);
	EXPECT_TRUE(plain->is_class_ptr(RegKindPlain::get_class_ptr_static()));
	EXPECT_TRUE(plain->is_class_ptr(Object::get_class_ptr_static()));
	EXPECT_FALSE(plain->is_class_ptr(RegKindVirtual::get_class_ptr_static()));
	memdelete(plain);
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::instantiate("RegKindAbstract"), nullptr);
	EXPECT_EQ(capture.errors.size(), 1u);
}

// A class whose record is gone after its initialiser: the report names the
// registration, no field is written and no extension is mapped.
TEST(ClassRegistration, MissingRecordIsReportedAndChangesNothing) {
	RegOrphan::initialize_class();
	ClassDB::classes.erase("RegOrphan");
	ErrorCapture capture;
	ClassDB::register_class<RegOrphan>();
	ClassDB::register_abstract_class<RegOrphan>();
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "register_class");
	EXPECT_EQ(capture.errors[0].error, "Parameter \"t\" is null.");
	EXPECT_EQ(capture.errors[1].function, "register_abstract_class");
	EXPECT_FALSE(ClassDB::class_exists("RegOrphan"));
	EXPECT_EQ(mapped_class("regorphan"), "(none)");
	// The registry stays usable: the next registration goes through.
	ClassDB::register_class<RegKindPlain>();
	EXPECT_TRUE(ClassDB::can_instantiate("RegKindPlain"));
}

// The type record exists before registration and adds nothing; registering
// the leaf adds and binds its ancestors first, root first, each once.
TEST(ClassRegistration, InitializationRegistersAncestorsFirstAndOnce) {
	const OVType &type = RegInitC::get_ovtype_static();
	ASSERT_EQ(type.get_name_hierarchy().size(), 4);
	EXPECT_EQ(type.get_name_hierarchy()[1], StringName("RegInitB"));
	EXPECT_EQ(type.get_name_hierarchy()[3], StringName("Object"));
	EXPECT_FALSE(ClassDB::class_exists("RegInitA"));

	registration_log.clear();
	ClassDB::register_class<RegInitC>();
	EXPECT_EQ(registration_log, (std::vector<std::string>{ "bind A", "compat A", "bind C" }));
	std::vector<std::string> added;
	for (const KeyValue<StringName, ClassDB::ClassRecord> &E : ClassDB::classes) {
		if (String(E.key).begins_with("RegInit")) {
			added.push_back(to_std(E.key));
		}
	}
	EXPECT_EQ(added, (std::vector<std::string>{ "RegInitA", "RegInitB", "RegInitC" }));
	EXPECT_EQ(ClassDB::get_parent_class("RegInitC"), StringName("RegInitB"));

	registration_log.clear();
	ClassDB::register_class<RegInitC>();
	RegInitB::initialize_class();
	EXPECT_TRUE(registration_log.empty());
	// Only the registered class became creatable; its ancestors were only added.
	EXPECT_TRUE(ClassDB::can_instantiate("RegInitC"));
	EXPECT_FALSE(ClassDB::can_instantiate("RegInitA"));
}

// Set tries the hooks root first and stops at the first that takes the
// value; get and get-revert try them most derived first; a class without
// hooks adds no step.
TEST(ClassRegistration, ChainOrdersAndStopRules) {
	RegChainLeaf *leaf = memnew(RegChainLeaf);
	struct Case {
		const char *operation;
		const char *name;
		bool answered;
		const char *value;
		std::vector<std::string> log;
	};
	const Case cases[] = {
		{ "set", "base_x", true, "", { "set base" } },
		{ "set", "leaf_x", true, "", { "set base", "set leaf" } },
		{ "set", "none", false, "", { "set base", "set leaf" } },
		{ "get", "leaf_x", true, "from leaf", { "get leaf" } },
		{ "get", "base_x", true, "from base", { "get leaf", "get base" } },
		{ "get", "none", false, "", { "get leaf", "get base" } },
		{ "revert", "leaf_x", true, "leaf default", { "revert leaf" } },
		{ "revert", "base_x", true, "base default", { "revert leaf", "revert base" } },
		{ "revert", "none", false, "", { "revert leaf", "revert base" } },
	};
	for (const Case &c : cases) {
		registration_log.clear();
		const std::string operation = c.operation;
		bool answered = false;
		Variant value;
		if (operation == "set") {
			leaf->set(c.name, 1, &answered);
		} else if (operation == "get") {
			value = leaf->get(c.name, &answered);
		} else {
			value = leaf->property_get_revert(c.name);
			answered = value.get_type() != Variant::NIL;
		}
		EXPECT_EQ(answered, c.answered) << c.operation << " " << c.name;
		if (c.answered && operation != "set") {
			EXPECT_EQ(to_std(String(value)), c.value) << c.operation << " " << c.name;
		}
		EXPECT_EQ(registration_log, c.log) << c.operation << " " << c.name;
	}
	memdelete(leaf);
}

// The creator's flag decides whether the object is post-initialised before
// it is returned: its signal mutex (for classes that use one) and one
// NOTIFICATION_POSTINITIALIZE through the chain, base first. Without it,
// post-initialisation later delivers the notification exactly once.
TEST(ClassRegistration, CreatorsWithAndWithoutPostInitialization) {
	ClassDB::register_class<RegPostMutex>();
	ClassDB::register_class<RegPostQuiet>();
	struct Case {
		const char *name;
		bool uses_mutex;
	};
	const Case cases[] = {
		{ "RegPostMutex", true },
		{ "RegPostQuiet", false },
	};
	const std::vector<std::string> posted = { "base 0", "leaf 0" };
	for (const Case &c : cases) {
		registration_log.clear();
		Object *now = ClassDB::instantiate(c.name);
		ASSERT_NE(now, nullptr) << c.name;
		EXPECT_EQ(now->get_class_name(), StringName(c.name));
		EXPECT_EQ(now->has_signal_mutex(), c.uses_mutex) << c.name;
		EXPECT_EQ(registration_log, posted) << c.name;

		registration_log.clear();
		Object *later = ClassDB::instantiate_no_postinit(c.name);
		ASSERT_NE(later, nullptr) << c.name;
		EXPECT_EQ(later->get_class_name(), StringName(c.name));
		EXPECT_FALSE(later->has_signal_mutex()) << c.name;
		EXPECT_TRUE(registration_log.empty()) << c.name;
		postinitialize_handler(later);
		EXPECT_EQ(later->has_signal_mutex(), c.uses_mutex) << c.name;
		EXPECT_EQ(registration_log, posted) << c.name;

		memdelete(later);
		memdelete(now);
	}
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// When the memory layer has no block the creator constructs nothing and
// answers null; the memory layer has reported the failure.
TEST(ClassRegistration, CreatorWithoutMemoryAnswersNull) {
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::creator<RegHuge>(true), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"mem\" is null.");
}
#endif

} // namespace class_registration_test
