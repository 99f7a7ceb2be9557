#include "core/io/resource.h"

#include "core/object/class_db.h"
#include "core/object/script_extension.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// A resource whose stored properties are plain slots: a sub-resource in a
// plain property, in properties that force or forbid its copy, and in an
// array, a dictionary and a packed array.
class DupHolder : public Resource {
	OVCLASS(DupHolder, Resource);

public:
	Variant sub;
	Variant always_sub;
	Variant never_sub;
	Variant both_sub;
	Variant items;
	Variant table;
	Variant numbers;
	int scene_resets = 0;

	void _on_local_scene_reset() override { scene_resets++; }

protected:
	Variant *_slot(const StringName &p_name) {
		if (p_name == "sub") {
			return &sub;
		} else if (p_name == "always_sub") {
			return &always_sub;
		} else if (p_name == "never_sub") {
			return &never_sub;
		} else if (p_name == "both_sub") {
			return &both_sub;
		} else if (p_name == "items") {
			return &items;
		} else if (p_name == "table") {
			return &table;
		} else if (p_name == "numbers") {
			return &numbers;
		}
		return nullptr;
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		Variant *slot = _slot(p_name);
		if (slot) {
			*slot = p_value;
		}
		return slot != nullptr;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		Variant *slot = const_cast<DupHolder *>(this)->_slot(p_name);
		if (slot) {
			r_ret = *slot;
		}
		return slot != nullptr;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::OBJECT, "sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource"));
		p_list->push_back(PropertyInfo(Variant::OBJECT, "always_sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ALWAYS_DUPLICATE));
		p_list->push_back(PropertyInfo(Variant::OBJECT, "never_sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
		p_list->push_back(PropertyInfo(Variant::OBJECT, "both_sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ALWAYS_DUPLICATE | PROPERTY_USAGE_NEVER_DUPLICATE));
		p_list->push_back(PropertyInfo(Variant::ARRAY, "items"));
		p_list->push_back(PropertyInfo(Variant::DICTIONARY, "table"));
		p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "numbers"));
	}
};

// Never registered for instantiation: copies of it fail.
class DupUncreatable : public Resource {
	OVCLASS(DupUncreatable, Resource);
};

Ref<DupHolder> make_holder(const String &p_name = "") {
	Ref<DupHolder> holder;
	holder.instantiate();
	holder->set_name(p_name);
	return holder;
}

template <typename T>
Variant v(const Ref<T> &p_ref) {
	return Variant(p_ref.ptr());
}

Resource *object_of(const Variant &p_value) {
	return Object::cast_to<Resource>(p_value.get_validated_object());
}

class ResourceDuplication : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<DupHolder>();
	}
};

} // namespace

TEST_F(ResourceDuplication, ModesDecideWhichSubResourcesAreCopied) {
	enum Call {
		SHALLOW,
		DEEP,
		DEEP_NONE,
		DEEP_INTERNAL,
		DEEP_ALL,
	};
	// Whether each place holds a copy (true) or the source's own sub-resource.
	struct Case {
		Call call;
		const char *name;
		bool built_in;
		bool external;
		bool always;
		bool never;
		bool both;
		bool in_array;
		bool in_dict_key;
		bool in_dict_value;
		bool containers_copied;
	} cases[] = {
		{ SHALLOW, "duplicate(false)", false, false, true, false, true, false, false, false, false },
		{ DEEP, "duplicate(true)", true, false, true, false, true, true, true, true, true },
		{ DEEP_NONE, "duplicate_deep(NONE)", false, false, true, false, true, false, false, false, true },
		{ DEEP_INTERNAL, "duplicate_deep(INTERNAL)", true, false, true, false, true, true, true, true, true },
		{ DEEP_ALL, "duplicate_deep(ALL)", true, true, true, false, true, true, true, true, true },
	};

	for (const Case &c : cases) {
		Ref<DupHolder> source = make_holder("Source");
		source->set_local_to_scene(true);
		source->set_path("res://dup/source.res");
		source->set_scene_unique_id("Src_1");

		Ref<DupHolder> built_in = make_holder("BuiltIn");
		built_in->set_path("res://dup/source.res::Sub_1");
		Ref<DupHolder> external = make_holder("External");
		external->set_path("res://dup/external.res");
		Ref<DupHolder> always = make_holder("Always");
		Ref<DupHolder> never = make_holder("Never");
		Ref<DupHolder> both = make_holder("Both");
		Ref<DupHolder> in_array = make_holder("InArray");
		Ref<DupHolder> key = make_holder("Key");
		Ref<DupHolder> value = make_holder("Value");

		source->sub = v(built_in);
		source->always_sub = v(always);
		source->never_sub = v(never);
		source->both_sub = v(both);
		Array items;
		items.push_back(v(in_array));
		items.push_back(v(external));
		source->items = items;
		Dictionary table;
		table[v(key)] = v(value);
		source->table = table;
		PackedInt32Array numbers;
		numbers.push_back(7);
		source->numbers = numbers;

		Ref<Resource> result;
		switch (c.call) {
			case SHALLOW:
				result = source->duplicate(false);
				break;
			case DEEP:
				result = source->duplicate(true);
				break;
			case DEEP_NONE:
				result = source->duplicate_deep(Resource::DEEP_DUPLICATE_NONE);
				break;
			case DEEP_INTERNAL:
				result = source->duplicate_deep(Resource::DEEP_DUPLICATE_INTERNAL);
				break;
			case DEEP_ALL:
				result = source->duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
				break;
		}
		Ref<DupHolder> copy = result;
		ASSERT_TRUE(copy.is_valid()) << c.name;
		ASSERT_NE(copy.ptr(), source.ptr());

		// Name and flag travel; the path and the scene unique id are not stored.
		EXPECT_EQ(copy->get_name(), "Source") << c.name;
		EXPECT_TRUE(copy->is_local_to_scene()) << c.name;
		EXPECT_EQ(copy->get_path(), "") << c.name;
		EXPECT_EQ(copy->get_scene_unique_id(), "") << c.name;

		auto check = [&](const Variant &p_place, const Ref<DupHolder> &p_original, bool p_copied, const char *p_what) {
			Resource *held = object_of(p_place);
			ASSERT_NE(held, nullptr) << c.name << " " << p_what;
			if (p_copied) {
				EXPECT_NE(held, p_original.ptr()) << c.name << " " << p_what;
				EXPECT_EQ(held->get_name(), p_original->get_name()) << c.name << " " << p_what;
			} else {
				EXPECT_EQ(held, p_original.ptr()) << c.name << " " << p_what;
			}
		};
		check(copy->sub, built_in, c.built_in, "built-in");
		check(copy->always_sub, always, c.always, "always");
		check(copy->never_sub, never, c.never, "never");
		check(copy->both_sub, both, c.both, "always and never");

		const Array copied_items = copy->items;
		EXPECT_EQ(copied_items.id() != items.id(), c.containers_copied) << c.name;
		ASSERT_EQ(copied_items.size(), 2);
		check(copied_items[0], in_array, c.in_array, "in array");
		check(copied_items[1], external, c.external, "external in array");

		const Dictionary copied_table = copy->table;
		EXPECT_EQ(copied_table.id() != table.id(), c.containers_copied) << c.name;
		ASSERT_EQ(copied_table.size(), 1);
		const Variant copied_key = copied_table.get_key_list()[0];
		check(copied_key, key, c.in_dict_key, "dictionary key");
		check(copied_table[copied_key], value, c.in_dict_value, "dictionary value");

		// A packed array copy is independent of the source.
		PackedInt32Array copied_numbers = copy->numbers;
		copied_numbers.set(0, 8);
		EXPECT_EQ(PackedInt32Array(source->numbers)[0], 7) << c.name;
	}
}

TEST_F(ResourceDuplication, SharedAndCyclicSubResourcesAreCopiedOnce) {
	Ref<DupHolder> a = make_holder("A");
	Ref<DupHolder> b = make_holder("B");
	a->sub = v(b);
	a->always_sub = v(b);
	Array items;
	items.push_back(v(b));
	items.push_back(v(b));
	a->items = items;
	b->sub = v(a); // A -> B -> A.

	Ref<DupHolder> a_copy = a->duplicate(true);
	ASSERT_TRUE(a_copy.is_valid());
	Resource *b_copy = object_of(a_copy->sub);
	ASSERT_NE(b_copy, nullptr);
	EXPECT_NE(b_copy, b.ptr());
	EXPECT_EQ(object_of(a_copy->always_sub), b_copy);
	const Array copied_items = a_copy->items;
	EXPECT_EQ(object_of(copied_items[0]), b_copy);
	EXPECT_EQ(object_of(copied_items[1]), b_copy);
	// The cycle closes on the new objects.
	EXPECT_EQ(object_of(static_cast<DupHolder *>(b_copy)->sub), a_copy.ptr());

	// Break the cycles so that the resources can go.
	b->sub = Variant();
	static_cast<DupHolder *>(b_copy)->sub = Variant();
}

TEST_F(ResourceDuplication, ContainersKeepTheirTypes) {
	Ref<DupHolder> source = make_holder();
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	source->items = typed;
	Dictionary typed_table;
	typed_table.set_typed(Variant::STRING, StringName(), Variant(), Variant::OBJECT, StringName("Resource"), Variant());
	Ref<DupHolder> typed_value = make_holder("V");
	typed_table["k"] = v(typed_value);
	source->table = typed_table;

	Ref<DupHolder> copy = source->duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	ASSERT_TRUE(copy.is_valid());
	const Array items = copy->items;
	EXPECT_TRUE(items.is_typed());
	EXPECT_EQ(items.get_element_type().builtin_type, Variant::INT);
	const Dictionary table = copy->table;
	EXPECT_TRUE(table.is_typed());
	EXPECT_EQ(table.get_key_type().builtin_type, Variant::STRING);
	EXPECT_EQ(table.get_value_type().class_name, StringName("Resource"));
	EXPECT_NE(object_of(table["k"]), object_of(typed_table["k"]));
}

TEST_F(ResourceDuplication, ScriptsAreShared) {
	Ref<DupHolder> source = make_holder();
	Ref<ScriptExtension> script;
	script.instantiate();
	source->sub = v(script);
	for (Resource::DeepDuplicateMode mode : { Resource::DEEP_DUPLICATE_INTERNAL, Resource::DEEP_DUPLICATE_ALL }) {
		Ref<DupHolder> copy = source->duplicate_deep(mode);
		ASSERT_TRUE(copy.is_valid());
		EXPECT_EQ(object_of(copy->sub), script.ptr()) << mode;
	}
}

TEST_F(ResourceDuplication, Failures) {
	Ref<DupHolder> source = make_holder();
	for (int mode : { 3, 7, -1 }) {
		ErrorCapture capture;
		EXPECT_TRUE(source->duplicate_deep((Resource::DeepDuplicateMode)mode).is_null());
		ASSERT_EQ(capture.errors.size(), 1u) << mode;
		EXPECT_EQ(capture.errors[0].error, to_std(vformat("Index p_deep_subresources_mode = %d is out of bounds (RESOURCE_DEEP_DUPLICATE_MAX = 3).", mode)));
		EXPECT_EQ(capture.errors[0].function, "duplicate_deep");
	}

	{
		ErrorCapture capture;
		Object scene;
		Resource::DuplicationParams params;
		params.deep = true;
		params.subres_mode = Resource::DEEP_DUPLICATE_ALL;
		params.local_scene = reinterpret_cast<Node *>(&scene);
		EXPECT_TRUE(source->_duplicate(params).is_null());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Duplication for local-to-scene can't specify a deep duplicate mode.");
		EXPECT_EQ(capture.errors[0].function, "_duplicate");
	}

	{
		// A class that cannot be created: the copy fails, and a sub-resource
		// copy that fails is reported and left null in the copy.
		Ref<DupUncreatable> uncreatable;
		uncreatable.instantiate();
		ErrorCapture capture;
		EXPECT_TRUE(uncreatable->duplicate().is_null());
		// The class database's own refusal comes first.
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[1].error, "Condition \"r.is_null()\" is true. Returning: Ref<Resource>()");
		EXPECT_EQ(capture.errors[1].function, "_duplicate");
		EXPECT_EQ(capture.errors[1].file, "core/io/resource.cpp");

		capture.clear();
		source->sub = v(uncreatable);
		Ref<DupHolder> copy = source->duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
		ASSERT_TRUE(copy.is_valid());
		EXPECT_EQ(copy->sub.get_type(), Variant::OBJECT);
		EXPECT_EQ(object_of(copy->sub), nullptr);
		ASSERT_EQ(capture.errors.size(), 3u);
		EXPECT_NE(capture.errors[2].error.find("Could not duplicate the sub-resource"), std::string::npos);
	}
}

TEST_F(ResourceDuplication, ValueDuplicationCopiesResources) {
	Ref<DupHolder> res = make_holder("R");
	Ref<DupHolder> inner = make_holder("Inner");
	res->sub = v(inner);

	// The value being duplicated is copied itself, deep or not.
	const Variant shallow_value = Variant(res.ptr()).duplicate(false);
	Resource *shallow = object_of(shallow_value);
	ASSERT_NE(shallow, nullptr);
	EXPECT_NE(shallow, res.ptr());
	EXPECT_EQ(object_of(static_cast<DupHolder *>(shallow)->sub), inner.ptr());

	Array values;
	values.push_back(v(res));
	values.push_back(v(res));
	Dictionary nested;
	nested["again"] = v(res);
	values.push_back(nested);

	// Inside containers, only a deep mode copies them; one copy per resource.
	const Array kept = values.duplicate(true);
	EXPECT_EQ(object_of(kept[0]), res.ptr());

	for (int round = 0; round < 2; round++) {
		const Array copied = values.duplicate_deep(DEEP_DUPLICATE_ALL);
		Resource *first = object_of(copied[0]);
		ASSERT_NE(first, nullptr);
		EXPECT_NE(first, res.ptr());
		EXPECT_EQ(object_of(copied[1]), first);
		EXPECT_EQ(object_of(Dictionary(copied[2])["again"]), first);
		EXPECT_NE(object_of(static_cast<DupHolder *>(first)->sub), inner.ptr());
	}

	const Dictionary table_copy = nested.duplicate_deep(DEEP_DUPLICATE_ALL);
	EXPECT_NE(object_of(table_copy["again"]), res.ptr());
	// Each outermost copy ended its scope: a new one copies afresh.
	const Dictionary second_copy = nested.duplicate_deep(DEEP_DUPLICATE_ALL);
	EXPECT_NE(object_of(second_copy["again"]), object_of(table_copy["again"]));
}

TEST_F(ResourceDuplication, LocalToSceneCopiesAndConfiguration) {
	Object scene_root;
	Node *scene = reinterpret_cast<Node *>(&scene_root);

	Ref<DupHolder> source = make_holder("Source");
	source->set_local_to_scene(true);
	Ref<DupHolder> local = make_holder("Local");
	local->set_local_to_scene(true);
	Ref<DupHolder> shared = make_holder("Shared");
	shared->set_path("res://dup/shared.res::1");
	source->sub = v(local);
	source->never_sub = v(shared);
	Array items;
	items.push_back(v(shared));
	source->items = items;

	Resource::DuplicateRemapCacheT remap;
	Ref<DupHolder> copy = source->duplicate_for_scene(scene, remap);
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_local_scene(), scene);
	Resource *local_copy = object_of(copy->sub);
	ASSERT_NE(local_copy, nullptr);
	EXPECT_NE(local_copy, local.ptr());
	EXPECT_EQ(local_copy->get_local_scene(), scene);
	// Not marked local to scene: shared between instances.
	EXPECT_EQ(object_of(Array(copy->items)[0]), shared.ptr());
	EXPECT_TRUE(remap.has(local));
	EXPECT_EQ(source->get_local_scene(), nullptr);

	// Configuration binds a local cycle without copying, and ends.
	Ref<DupHolder> a = make_holder("A");
	Ref<DupHolder> b = make_holder("B");
	a->set_local_to_scene(true);
	b->set_local_to_scene(true);
	a->sub = v(b);
	Array b_items;
	b_items.push_back(v(a));
	b->items = b_items;
	Resource::DuplicateRemapCacheT configured;
	a->configure_for_scene(scene, configured);
	EXPECT_EQ(a->get_local_scene(), scene);
	EXPECT_EQ(b->get_local_scene(), scene);
	EXPECT_GE(a->scene_resets, 1);
	EXPECT_EQ(b->scene_resets, 1);
	EXPECT_TRUE(configured.has(b));
	ASSERT_TRUE(configured.getptr(b) != nullptr);
	EXPECT_EQ(configured[b], b);
	b->items = Variant();

	// A scene that is gone is not handed out.
	{
		Ref<DupHolder> orphan;
		{
			Object gone_root;
			Resource::DuplicateRemapCacheT orphan_remap;
			orphan = source->duplicate_for_scene(reinterpret_cast<Node *>(&gone_root), orphan_remap);
		}
		ASSERT_TRUE(orphan.is_valid());
		EXPECT_EQ(orphan->get_local_scene(), nullptr);
	}
}
