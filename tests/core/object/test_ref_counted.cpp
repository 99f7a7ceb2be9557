#include "core/object/ref_counted.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts its destructions.
class Counted : public RefCounted {
	OVCLASS(Counted, RefCounted);

public:
	static inline std::atomic<int> destroyed = 0;
	int value = 0;

	Counted() {}
	explicit Counted(int p_value) :
			value(p_value) {}
	~Counted() override { destroyed++; }
};

class OtherCounted : public RefCounted {
	OVCLASS(OtherCounted, RefCounted);
};

// An instance binding whose reference callback records each call and answers
// whether the object may die.
struct RefBinding {
	static inline std::vector<std::string> events;
	static inline bool allow_death = true;
	static void *create(void *p_token, void *p_instance) { return p_token; }
	static uint8_t reference(void *p_token, void *p_binding, uint8_t p_reference) {
		events.push_back(p_reference ? "+" : "-");
		return allow_death;
	}
};

const OVExtensionInstanceBindingCallbacks ref_binding_callbacks = { RefBinding::create, nullptr, RefBinding::reference };

} // namespace

TEST(RefCounted, HandlesOwnTheReferences) {
	Counted::destroyed = 0;
	Counted *obj = memnew(Counted);
	EXPECT_EQ(obj->get_reference_count(), 1);
	{
		Ref<Counted> first(obj);
		EXPECT_EQ(obj->get_reference_count(), 1); // The first handle took the initial reference over.
		{
			Ref<Counted> second = first;
			EXPECT_EQ(obj->get_reference_count(), 2);
			Ref<RefCounted> as_base = second;
			EXPECT_EQ(obj->get_reference_count(), 3);
			EXPECT_TRUE(as_base == first);
		}
		EXPECT_EQ(obj->get_reference_count(), 1);
		EXPECT_EQ(Counted::destroyed, 0);
	}
	EXPECT_EQ(Counted::destroyed, 1);
}

TEST(RefCounted, AssignmentMovesAndCasts) {
	Counted::destroyed = 0;
	Ref<Counted> a;
	a.instantiate(7);
	ASSERT_TRUE(a.is_valid());
	EXPECT_EQ(a->value, 7);
	EXPECT_EQ(a->get_reference_count(), 1);

	Ref<Counted> b;
	b.instantiate(8);
	b = a; // b's old object is released and destroyed.
	EXPECT_EQ(Counted::destroyed, 1);
	EXPECT_EQ(b->value, 7);
	EXPECT_EQ(a->get_reference_count(), 2);

	Ref<Counted> moved = std::move(b);
	EXPECT_TRUE(b.is_null());
	EXPECT_EQ(a->get_reference_count(), 2);

	// A handle of an unrelated class holds nothing.
	Ref<RefCounted> base = a;
	Ref<OtherCounted> other = base;
	EXPECT_TRUE(other.is_null());
	Ref<Counted> back = base;
	EXPECT_EQ(back, a);
	EXPECT_EQ(a->get_reference_count(), 4);

	a.unref();
	moved.unref();
	base.unref();
	EXPECT_EQ(Counted::destroyed, 1);
	back = Ref<Counted>();
	EXPECT_EQ(Counted::destroyed, 2);
}

TEST(RefCounted, ReferenceCountEdges) {
	Counted::destroyed = 0;
	Counted *obj = memnew(Counted);

	// init_ref consumes the initial reference only once.
	EXPECT_TRUE(obj->init_ref());
	EXPECT_EQ(obj->get_reference_count(), 1);
	EXPECT_TRUE(obj->init_ref());
	EXPECT_EQ(obj->get_reference_count(), 2);
	EXPECT_FALSE(obj->unreference());

	// A count that reached zero is never revived.
	EXPECT_TRUE(obj->unreference());
	EXPECT_EQ(obj->get_reference_count(), 0);
	EXPECT_FALSE(obj->reference());
	EXPECT_FALSE(obj->init_ref());
	EXPECT_EQ(obj->get_reference_count(), 0);
	memdelete(obj);
	EXPECT_EQ(Counted::destroyed, 1);
}

TEST(RefCounted, BindingsHearTransitionsAndCanKeepTheObject) {
	Counted::destroyed = 0;
	RefBinding::events.clear();
	RefBinding::allow_death = true;
	Counted *obj = memnew(Counted);
	obj->get_instance_binding((void *)1, &ref_binding_callbacks);
	{
		Ref<Counted> a(obj); // 1 -> 2 -> 1.
		EXPECT_EQ(RefBinding::events, (std::vector<std::string>{ "+", "-" }));
		RefBinding::events.clear();
		Ref<Counted> b = a; // 1 -> 2.
		Ref<Counted> c = a; // 2 -> 3: not heard.
		c.unref(); // 3 -> 2: not heard.
		b.unref(); // 2 -> 1.
		EXPECT_EQ(RefBinding::events, (std::vector<std::string>{ "+", "-" }));
		RefBinding::events.clear();

		// A binding that refuses keeps the object at zero.
		RefBinding::allow_death = false;
	}
	EXPECT_EQ(RefBinding::events, (std::vector<std::string>{ "-" }));
	EXPECT_EQ(Counted::destroyed, 0);
	EXPECT_EQ(obj->get_reference_count(), 0);
	RefBinding::allow_death = true;
	memdelete(obj);
	EXPECT_EQ(Counted::destroyed, 1);
}

TEST(RefCounted, ConcurrentReleasesDestroyOnce) {
	Counted::destroyed = 0;
	constexpr int ROUNDS = 500;
	for (int round = 0; round < ROUNDS; round++) {
		Ref<Counted> a;
		a.instantiate();
		Ref<Counted> b = a;
		std::atomic<bool> go = false;
		std::thread t1([&]() {
			while (!go) {
			}
			a.unref();
		});
		std::thread t2([&]() {
			while (!go) {
			}
			b.unref();
		});
		go = true;
		t1.join();
		t2.join();
	}
	EXPECT_EQ(Counted::destroyed, ROUNDS);
}

TEST(RefCounted, ConcurrentCopiesKeepTheCount) {
	Counted::destroyed = 0;
	Ref<Counted> shared;
	shared.instantiate();
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([shared]() {
			for (int i = 0; i < 5000; i++) {
				Ref<Counted> copy = shared;
				Ref<RefCounted> base = copy;
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(shared->get_reference_count(), 1);
	EXPECT_EQ(Counted::destroyed, 0);
	shared.unref();
	EXPECT_EQ(Counted::destroyed, 1);
}
