#include "core/extension/ovextension_callable.h"

#include "core/extension/ovextension.h"
#include "core/extension/ovextension_interface.h"
#include "core/object/callable_method_pointer.h"
#include "core/templates/hashfuncs.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace custom_callable_test {

// The user data of one callable of a fake library.
struct LibraryCallable {
	int id = 0;
	int frees = 0;
	int calls = 0;
	bool valid = true;
	bool fill_error = false;
	OVExtensionBool text_valid = 1;
	OVExtensionBool count_valid = 1;
};

LibraryCallable *lib(void *p_data) {
	return (LibraryCallable *)p_data;
}

struct Callbacks {
	static void call(void *d, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_count, OVExtensionVariantPtr r_ret, OVExtensionCallError *r_error) {
		lib(d)->calls++;
		int64_t sum = 0;
		for (OVExtensionInt i = 0; i < p_count; i++) {
			sum += (int64_t) * (const Variant *)p_args[i];
		}
		*(Variant *)r_ret = sum;
		if (lib(d)->fill_error) {
			r_error->error = OVEXTENSION_CALL_ERROR_INVALID_ARGUMENT;
			r_error->argument = 1;
			r_error->expected = Variant::INT;
		}
	}
	static void other_call(void *d, const OVExtensionConstVariantPtr *, OVExtensionInt, OVExtensionVariantPtr, OVExtensionCallError *) {}
	static OVExtensionBool is_valid(void *d) {
		return lib(d)->valid;
	}
	static void free(void *d) {
		lib(d)->frees++;
	}
	static uint32_t hash(void *d) {
		return 1000u + (uint32_t)lib(d)->id;
	}
	static OVExtensionBool equal_by_id(void *a, void *b) {
		return lib(a)->id == lib(b)->id;
	}
	static OVExtensionBool equal_always(void *a, void *b) {
		return 1;
	}
	static OVExtensionBool less_by_id(void *a, void *b) {
		return lib(a)->id < lib(b)->id;
	}
	static void to_string(void *d, OVExtensionBool *r_valid, OVExtensionStringPtr r_text) {
		*(String *)r_text = "library callable " + String::num_int64(lib(d)->id);
		*r_valid = lib(d)->text_valid;
	}
	static OVExtensionInt argument_count(void *d, OVExtensionBool *r_valid) {
		*r_valid = lib(d)->count_valid;
		return 4;
	}
};

int token_a;
int token_b;

OVExtensionCallableCustomInfo2 info2_for(LibraryCallable *p_data) {
	OVExtensionCallableCustomInfo2 info = {};
	info.callable_userdata = p_data;
	info.token = &token_a;
	info.call_func = &Callbacks::call;
	info.free_func = &Callbacks::free;
	return info;
}

class CustomCallableTest : public ::testing::Test {
protected:
	OVExtensionInterfaceCallableCustomCreate create = nullptr;
	OVExtensionInterfaceCallableCustomCreate2 create2 = nullptr;
	OVExtensionInterfaceCallableCustomGetUserData get_userdata = nullptr;

	void SetUp() override {
		OVExtension::initialize_interface();
		create = (OVExtensionInterfaceCallableCustomCreate)ovextension_get_proc_address("callable_custom_create");
		create2 = (OVExtensionInterfaceCallableCustomCreate2)ovextension_get_proc_address("callable_custom_create2");
		get_userdata = (OVExtensionInterfaceCallableCustomGetUserData)ovextension_get_proc_address("callable_custom_get_userdata");
		ASSERT_NE(create, nullptr);
		ASSERT_NE(create2, nullptr);
		ASSERT_NE(get_userdata, nullptr);
	}

	void TearDown() override {
		OVExtension::finalize_interface();
	}

	// A Callable made by the library from a version-2 record.
	Callable make(OVExtensionCallableCustomInfo2 p_info) {
		alignas(Callable) unsigned char storage[sizeof(Callable)];
		create2(storage, &p_info);
		Callable *made = (Callable *)storage;
		Callable result = *made;
		made->~Callable();
		return result;
	}
};

TEST_F(CustomCallableTest, CallsTheLibraryAndCopiesItsCallError) {
	LibraryCallable data;
	Callable c = make(info2_for(&data));
	ASSERT_TRUE(c.is_custom());
	EXPECT_TRUE(c.is_valid());
	EXPECT_EQ(c.get_method(), StringName());

	// A library that leaves the record unfilled reports success.
	const Variant a = 2;
	const Variant b = 5;
	const Variant *args[] = { &a, &b };
	Variant ret;
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	error.argument = 7;
	error.expected = 7;
	c.callp(args, 2, ret, error);
	EXPECT_EQ(ret, Variant(7));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, 0);

	data.fill_error = true;
	c.callp(args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(error.expected, (int)Variant::INT);
	EXPECT_EQ(data.calls, 2);
}

TEST_F(CustomCallableTest, FreeRunsOnceWhenTheLastCopyGoes) {
	LibraryCallable data;
	OVExtensionCallableCustomInfo2 info = info2_for(&data);
	{
		Callable c = make(info);
		// The record is copied: the library may reuse its own.
		info.free_func = nullptr;
		Callable copy = c;
		Array holder;
		holder.push_back(c);
		c = Callable();
		copy = Callable();
		EXPECT_EQ(data.frees, 0);
		holder.clear();
		EXPECT_EQ(data.frees, 1);
	}
	EXPECT_EQ(data.frees, 1);
}

TEST_F(CustomCallableTest, ValidityNeedsACallCallback) {
	struct Case {
		bool has_call;
		bool has_validity;
		bool validity_answer;
		bool expected;
	};
	const Case cases[] = {
		{ true, false, false, true },
		{ true, true, true, true },
		{ true, true, false, false },
		{ false, true, true, false },
		{ false, false, false, false },
	};
	for (const Case &k : cases) {
		LibraryCallable data;
		data.valid = k.validity_answer;
		OVExtensionCallableCustomInfo2 info = info2_for(&data);
		info.call_func = k.has_call ? &Callbacks::call : nullptr;
		info.is_valid_func = k.has_validity ? &Callbacks::is_valid : nullptr;
		Callable c = make(info);
		EXPECT_EQ(c.is_valid(), k.expected) << "call " << k.has_call << " validity " << k.has_validity << " answer " << k.validity_answer;
	}
}

TEST_F(CustomCallableTest, CallWithoutCallCallbackCallsNothing) {
	LibraryCallable data;
	OVExtensionCallableCustomInfo2 info = info2_for(&data);
	info.call_func = nullptr;
	Callable c = make(info);
	Variant ret = 3;
	Callable::CallError error;
	c.get_custom()->call(nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(ret, Variant());
	EXPECT_EQ(data.calls, 0);
}

TEST_F(CustomCallableTest, TextIsTheLibrarysOnlyWhenValid) {
	LibraryCallable data;
	data.id = 3;
	OVExtensionCallableCustomInfo2 info = info2_for(&data);
	EXPECT_EQ(String(make(info)), "<CallableCustom>");
	info.to_string_func = &Callbacks::to_string;
	EXPECT_EQ(String(make(info)), "library callable 3");
	data.text_valid = 0;
	EXPECT_EQ(String(make(info)), "<CallableCustom>");
}

TEST_F(CustomCallableTest, ArgumentCountOnlyFromAValidVersionTwoAnswer) {
	LibraryCallable data;
	OVExtensionCallableCustomInfo2 info = info2_for(&data);
	info.get_argument_count_func = &Callbacks::argument_count;
	bool valid = false;
	EXPECT_EQ(make(info).get_argument_count(&valid), 4);
	EXPECT_TRUE(valid);
	data.count_valid = 0;
	EXPECT_EQ(make(info).get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	// A version-1 record has no slot for the count.
	OVExtensionCallableCustomInfo info1 = {};
	info1.callable_userdata = &data;
	info1.call_func = &Callbacks::call;
	alignas(Callable) unsigned char storage[sizeof(Callable)];
	create(storage, &info1);
	Callable *c1 = (Callable *)storage;
	valid = true;
	EXPECT_EQ(c1->get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	c1->~Callable();
}

TEST_F(CustomCallableTest, HashIsTheLibrarysOrTheBlockStateOverTheTwoAddresses) {
	LibraryCallable data;
	data.id = 5;
	OVExtensionCallableCustomInfo2 info = info2_for(&data);
	info.hash_func = &Callbacks::hash;
	EXPECT_EQ(make(info).hash(), 1005u);

	// Without a hash callback: the MurmurHash3 body steps over the low and
	// high halves of the call callback's and the user data's addresses.
	info.hash_func = nullptr;
	const uint64_t call_address = (uint64_t)(uintptr_t)&Callbacks::call;
	const uint64_t data_address = (uint64_t)(uintptr_t)&data;
	uint32_t expected = HASH_MURMUR3_SEED;
	for (uint32_t block : { (uint32_t)call_address, (uint32_t)(call_address >> 32), (uint32_t)data_address, (uint32_t)(data_address >> 32) }) {
		block *= 0xCC9E2D51;
		block = (block << 15) | (block >> 17);
		block *= 0x1B873593;
		expected ^= block;
		expected = (expected << 13) | (expected >> 19);
		expected = expected * 5 + 0xE6546B64;
	}
	EXPECT_EQ(make(info).hash(), expected);
	EXPECT_EQ(make(info).hash(), make(info).hash());
}

TEST_F(CustomCallableTest, DefaultComparisonUsesCallCallbackAndUserData) {
	LibraryCallable pair[2];
	LibraryCallable *low = &pair[0];
	LibraryCallable *high = &pair[1];
	const Callable a = make(info2_for(low));
	const Callable a_again = make(info2_for(low));
	const Callable b = make(info2_for(high));
	EXPECT_TRUE(a == a_again);
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(a < b);
	EXPECT_FALSE(b < a);

	// Different call callbacks order by their addresses.
	OVExtensionCallableCustomInfo2 other = info2_for(low);
	other.call_func = &Callbacks::other_call;
	const Callable c = make(other);
	EXPECT_FALSE(a == c);
	const bool call_first = (uintptr_t)&Callbacks::call < (uintptr_t)&Callbacks::other_call;
	EXPECT_EQ(a < c, call_first);
	EXPECT_EQ(c < a, !call_first);
}

TEST_F(CustomCallableTest, CustomComparisonUsesTheLibrarysCallbacks) {
	LibraryCallable one;
	one.id = 1;
	LibraryCallable other_one;
	other_one.id = 1;
	LibraryCallable two;
	two.id = 2;
	auto with = [](LibraryCallable *p_data, OVExtensionCallableCustomEqual p_equal, OVExtensionCallableCustomLessThan p_less) {
		OVExtensionCallableCustomInfo2 info = info2_for(p_data);
		info.equal_func = p_equal;
		info.less_than_func = p_less;
		return info;
	};
	const Callable a = make(with(&one, &Callbacks::equal_by_id, &Callbacks::less_by_id));
	const Callable b = make(with(&other_one, &Callbacks::equal_by_id, &Callbacks::less_by_id));
	const Callable c = make(with(&two, &Callbacks::equal_by_id, &Callbacks::less_by_id));
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a == c);
	EXPECT_TRUE(a < c);
	EXPECT_FALSE(c < a);

	// Different equality callbacks never compare equal, even when one answers yes.
	const Callable d = make(with(&other_one, &Callbacks::equal_always, &Callbacks::less_by_id));
	EXPECT_FALSE(a == d);
	EXPECT_FALSE(d == a);
}

TEST_F(CustomCallableTest, UserDataIsGivenBackOnlyForTheLibrarysToken) {
	LibraryCallable data;
	OVExtensionCallableCustomInfo2 info = info2_for(&data);
	info.object_id = 77;
	const Callable c = make(info);
	EXPECT_EQ(c.get_object_id(), ObjectID((uint64_t)77));
	EXPECT_EQ(get_userdata(&c, &token_a), &data);
	EXPECT_EQ(get_userdata(&c, &token_b), nullptr);

	Object object;
	const Callable method(&object, "free");
	EXPECT_EQ(get_userdata(&method, &token_a), nullptr);
	const Callable empty;
	EXPECT_EQ(get_userdata(&empty, &token_a), nullptr);
	// A custom callable of the engine's own.
	const Callable engine_custom = callable_mp(&object, &Object::notify_property_list_changed);
	EXPECT_EQ(get_userdata(&engine_custom, &token_a), nullptr);
}

} // namespace custom_callable_test
