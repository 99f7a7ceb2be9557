#include "core/templates/rid_owner.h"

#include "core/string/print_string.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

struct Record {
	static inline int alive = 0;
	int value = 7;
	Record() { alive++; }
	Record(int p_value) :
			value(p_value) { alive++; }
	Record(const Record &p_other) :
			value(p_other.value) { alive++; }
	Record &operator=(const Record &) = default;
	~Record() { alive--; }
};

uint32_t validator_of(const RID &p_rid) {
	return (uint32_t)(p_rid.get_id() >> 32);
}

} // namespace

TEST(RID, ShapeAndOrder) {
	EXPECT_EQ(sizeof(RID), 8u);
	EXPECT_TRUE(RID().is_null());
	EXPECT_FALSE(RID().is_valid());
	const RID a = RID::from_uint64((5ull << 32) | 9);
	EXPECT_EQ(a.get_local_index(), 9u);
	EXPECT_EQ(a.get_id(), (5ull << 32) | 9);
	EXPECT_TRUE(RID() < a);
	EXPECT_EQ(a, RID::from_uint64(a.get_id()));
	// Hashed containers hash the id like any 64-bit integer key.
	EXPECT_EQ(HashMapHasherDefault::hash(a), HashMapHasherDefault::hash(a.get_id()));
}

TEST(RID_Alloc, HandleIsValidatorAndIndexFromTheSharedCounter) {
	RID_Alloc<int> owner;
	const uint64_t before = RID_AllocBase::base_id.load();
	const RID first = owner.make_rid(10);
	EXPECT_EQ(first.get_local_index(), 0u);
	EXPECT_EQ(validator_of(first), (uint32_t)((before + 1) % 2147483647) + 1);

	// Another owner draws from the same counter.
	RID_Alloc<int> other;
	const RID foreign = other.make_rid(1);
	const RID second = owner.make_rid(20);
	EXPECT_EQ(second.get_local_index(), 1u);
	EXPECT_EQ(validator_of(second), (uint32_t)((before + 3) % 2147483647) + 1);
	EXPECT_EQ(*owner.get_or_null(first), 10);
	EXPECT_EQ(*owner.get_or_null(second), 20);
	other.free(foreign);

	// The counter wraps; the validator stays below 2^31 - 1.
	RID_AllocBase::base_id.store(2147483644);
	const RID wrapped = owner.make_rid(30);
	EXPECT_EQ(validator_of(wrapped), 2147483646u);
	const RID low = owner.make_rid(40); // 2^31 - 1 is skipped.
	EXPECT_EQ(validator_of(low), 1u);
	EXPECT_EQ(RID_AllocBase::base_id.load(), 2147483647u);
	owner.free(first);
	owner.free(second);
	owner.free(wrapped);
	owner.free(low);
}

TEST(RID_Alloc, FreedSlotsAreReusedWithAFreshValidator) {
	ErrorCapture capture;
	RID_Alloc<Record> owner;
	const RID a = owner.make_rid(Record(1));
	const RID b = owner.make_rid(Record(2));
	EXPECT_EQ(Record::alive, 2);
	owner.free(a);
	EXPECT_EQ(Record::alive, 1);
	EXPECT_EQ(owner.get_or_null(a), nullptr);
	EXPECT_FALSE(owner.owns(a));

	// The most recently freed slot comes back first, under a new validator.
	const RID c = owner.make_rid(Record(3));
	EXPECT_EQ(c.get_local_index(), a.get_local_index());
	EXPECT_NE(c, a);
	EXPECT_EQ(owner.get_or_null(a), nullptr); // The stale handle stays dead.
	EXPECT_FALSE(owner.owns(a));
	EXPECT_TRUE(owner.owns(c));
	EXPECT_EQ(owner.get_or_null(c)->value, 3);

	// Null, out-of-range and foreign handles give null without a report.
	EXPECT_EQ(owner.get_or_null(RID()), nullptr);
	EXPECT_EQ(owner.get_or_null(RID::from_uint64((1ull << 32) | 100000)), nullptr);
	EXPECT_FALSE(owner.owns(RID()));
	EXPECT_TRUE(capture.errors.empty());

	owner.free(b);
	owner.free(c);
	EXPECT_EQ(Record::alive, 0);
	EXPECT_EQ(owner.get_rid_count(), 0u);
}

TEST(RID_Alloc, AFreeSlotMatchesNoHandle) {
	// A free slot stores all ones, a reserved one its validator with bit 31 set:
	// the validator 2^31 - 1 would make both alike, so it is never handed out.
	ErrorCapture capture;
	RID_Alloc<int> owner;
	RID_AllocBase::base_id.store(2147483645);
	const RID rid = owner.make_rid(1);
	EXPECT_EQ(validator_of(rid), 1u);
	EXPECT_EQ(*owner.get_or_null(rid), 1);

	// A made-up handle with that validator finds nothing in a free slot.
	const RID made_up = RID::from_uint64((0x7FFFFFFFull << 32) | 1);
	owner.make_rid(2);
	owner.free(owner.make_rid(3)); // Slot 2 is free now.
	const RID on_free = RID::from_uint64((0x7FFFFFFFull << 32) | 2);
	for (const RID &r : { made_up, on_free }) {
		EXPECT_FALSE(owner.owns(r));
		EXPECT_EQ(owner.get_or_null(r), nullptr);
	}
	EXPECT_TRUE(capture.errors.empty());
	owner.initialize_rid(on_free, 5);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Attempting to initialize the wrong RID", "Parameter \"mem\" is null." }));
	EXPECT_EQ(owner.get_rid_count(), 2u);
	owner.free(rid);
	owner.free(RID::from_uint64(owner.make_rid(4).get_id())); // Slot 2 is taken normally.
	std::vector<RID> left;
	owner.get_owned_list(&left);
	for (const RID &r : left) {
		owner.free(r);
	}
}

TEST(RID_Alloc, ReservedSlotsListingAndOwnership) {
	ErrorCapture capture;
	RID_Alloc<int, true> owner;
	const RID a = owner.make_rid(1);
	const RID reserved = owner.allocate_rid();
	const RID c = owner.make_rid(3);
	const RID d = owner.make_rid(4);
	owner.free(c);

	EXPECT_TRUE(owner.owns(reserved)); // A reserved slot counts.
	EXPECT_EQ(owner.get_rid_count(), 3u);
	std::vector<RID> listed;
	owner.get_owned_list(&listed);
	EXPECT_EQ(listed, (std::vector<RID>{ a, reserved, d }));

	owner.initialize_rid(reserved, 2);
	EXPECT_EQ(*owner.get_or_null(reserved), 2);
	owner.replace(reserved, 5);
	EXPECT_EQ(*owner.get_or_null(reserved), 5);
	EXPECT_TRUE(capture.errors.empty());

	owner.free(a);
	owner.free(reserved);
	owner.free(d);
}

TEST(RID_Alloc, MisuseReports) {
	struct Case {
		const char *name;
		void (*act)(RID_Alloc<Record> &p_owner, const RID &p_live, const RID &p_reserved, const RID &p_freed, const RID &p_stale);
		std::vector<std::string> errors;
		std::vector<std::string> messages;
		std::vector<std::string> functions;
	};
	const Case cases[] = {
		{ "use of a reserved slot",
				[](RID_Alloc<Record> &o, const RID &, const RID &r, const RID &, const RID &) { EXPECT_EQ(o.get_or_null(r), nullptr); },
				{ "Method/function failed. Returning: nullptr" }, { "Attempting to use an uninitialized RID" }, { "get_or_null" } },
		{ "initialising twice",
				[](RID_Alloc<Record> &o, const RID &l, const RID &, const RID &, const RID &) { o.initialize_rid(l, Record(9)); },
				{ "Method/function failed. Returning: nullptr", "Parameter \"mem\" is null." }, { "Initializing already initialized RID", "" }, { "get_or_null", "initialize_rid" } },
		{ "initialising a stale handle",
				[](RID_Alloc<Record> &o, const RID &, const RID &r, const RID &, const RID &) {
					// Same slot as the reserved handle, another validator.
					o.initialize_rid(RID::from_uint64(r.get_id() ^ (1ull << 32)));
				},
				{ "Method/function failed. Returning: nullptr", "Parameter \"mem\" is null." }, { "Attempting to initialize the wrong RID", "" }, { "get_or_null", "initialize_rid" } },
		{ "initialising the null handle",
				[](RID_Alloc<Record> &o, const RID &, const RID &, const RID &, const RID &) { o.initialize_rid(RID()); },
				{ "Parameter \"mem\" is null." }, { "" }, { "initialize_rid" } },
		{ "freeing beyond the slots",
				[](RID_Alloc<Record> &o, const RID &, const RID &, const RID &, const RID &) { o.free(RID::from_uint64((1ull << 32) | 500000)); },
				{ "Method/function failed." }, { "" }, { "free" } },
		{ "freeing a reserved slot",
				[](RID_Alloc<Record> &o, const RID &, const RID &r, const RID &, const RID &) { o.free(r); },
				{ "Method/function failed." }, { "Attempted to free an uninitialized or invalid RID" }, { "free" } },
		{ "freeing twice",
				[](RID_Alloc<Record> &o, const RID &, const RID &, const RID &f, const RID &) { o.free(f); },
				{ "Method/function failed." }, { "Attempted to free an uninitialized or invalid RID" }, { "free" } },
		{ "freeing a stale handle of a reused slot",
				[](RID_Alloc<Record> &o, const RID &, const RID &, const RID &, const RID &s) { o.free(s); },
				{ "Method/function failed." }, { "" }, { "free" } },
		{ "replacing behind a dead handle",
				[](RID_Alloc<Record> &o, const RID &, const RID &, const RID &f, const RID &) { o.replace(f, Record(1)); },
				{ "Parameter \"ptr\" is null." }, { "" }, { "replace" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		{
			ErrorCapture capture; // The owner is destroyed with records left: quiet report.
			RID_Alloc<Record> owner;
			const RID live = owner.make_rid(Record(1));
			const RID reserved = owner.allocate_rid();
			const RID stale = owner.make_rid(Record(3));
			owner.free(stale);
			owner.make_rid(Record(4)); // Takes the stale handle's slot.
			const RID freed = owner.make_rid(Record(2));
			owner.free(freed);
			const int alive_before = Record::alive;

			ASSERT_TRUE(capture.errors.empty());
			c.act(owner, live, reserved, freed, stale);
			ASSERT_EQ(capture.errors.size(), c.errors.size());
			for (size_t i = 0; i < c.errors.size(); i++) {
				EXPECT_EQ(capture.errors[i].error, c.errors[i]);
				EXPECT_EQ(capture.errors[i].message, c.messages[i]);
				EXPECT_EQ(capture.errors[i].function, c.functions[i]);
				EXPECT_EQ(capture.errors[i].file, "core/templates/rid_owner.h");
			}
			EXPECT_EQ(Record::alive, alive_before); // Nothing built or destroyed.
			EXPECT_EQ(owner.get_or_null(live)->value, 1);
			EXPECT_TRUE(owner.owns(reserved));
		}
		EXPECT_EQ(Record::alive, 0);
	}
}

TEST(RID_Alloc, ElementLimit) {
	ErrorCapture capture;
	// 8 records per chunk, 16 / 8 + 1 = 3 chunks.
	RID_Alloc<uint64_t> owner(64, 16);
	std::vector<RID> rids;
	for (int i = 0; i < 24; i++) {
		rids.push_back(owner.make_rid((uint64_t)i));
		ASSERT_TRUE(rids.back().is_valid());
	}
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(owner.make_rid(99), RID());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: RID()");
	EXPECT_EQ(capture.errors[0].message, "Element limit reached.");

	capture.clear();
	owner.set_description("Thing");
	EXPECT_EQ(owner.allocate_rid(), RID());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Element limit for RID of type 'Thing' reached.");

	// A freed slot can be taken again.
	owner.free(rids[5]);
	EXPECT_TRUE(owner.make_rid(5).is_valid());
	for (const RID &rid : rids) {
		if (owner.owns(rid)) {
			owner.free(rid);
		}
	}
}

TEST(RID_Alloc, DefaultPointerOwnerHolds33ChunksOf8192) {
	ErrorCapture capture;
	RID_Alloc<void *, true> owner;
	uint32_t made = 0;
	while (owner.make_rid(nullptr).is_valid()) {
		made++;
		ASSERT_LE(made, 300000u);
	}
	EXPECT_EQ(made, 33u * 8192u);
	EXPECT_EQ(capture.errors.size(), 1u);
	// Freed without the leak report.
	std::vector<RID> all;
	owner.get_owned_list(&all);
	for (const RID &rid : all) {
		owner.free(rid);
	}
}

TEST(RID_Alloc, LeakReportAtDestruction) {
	ErrorCapture capture;
	{
		RID_Alloc<Record> owner;
		owner.make_rid(Record(1));
		owner.make_rid(Record(2));
		owner.allocate_rid(); // Reserved: counted, nothing to destroy.
		const RID gone = owner.make_rid(Record(3));
		owner.free(gone);
		EXPECT_EQ(Record::alive, 2);
	}
	EXPECT_EQ(Record::alive, 0);
	{
		RID_Alloc<int> owner;
		owner.set_description("NavMap");
		owner.make_rid(1);
	}
	{
		RID_Alloc<int> owner; // Nothing left: nothing printed.
		owner.free(owner.make_rid(1));
	}
	ASSERT_EQ(capture.printed_errors.size(), 2u);
	EXPECT_EQ(capture.printed_errors[0], std::string("ERROR: 3 RID allocations of type '") + typeid(Record).name() + "' were leaked at exit.");
	EXPECT_EQ(capture.printed_errors[1], "ERROR: 1 RID allocations of type 'NavMap' were leaked at exit.");
}

TEST(RID_Alloc, ThreadSafeFormUnderContention) {
	// Small chunks, so that the owner grows many times while a reader looks up
	// records without the lock.
	RID_Owner<int, true> owner(64, 100000);
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 5000;
	std::vector<RID> early;
	for (int i = 0; i < 20; i++) {
		early.push_back(owner.make_rid(-i));
	}
	std::atomic<bool> stop{ false };
	std::atomic<bool> lookups_ok{ true };
	std::thread reader([&]() {
		while (!stop.load()) {
			for (int i = 0; i < 20; i++) {
				const int *value = owner.get_or_null(early[i]);
				if (value == nullptr || *value != -i || !owner.owns(early[i])) {
					lookups_ok.store(false);
				}
			}
		}
	});
	std::vector<std::vector<RID>> made(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			for (int i = 0; i < PER_THREAD; i++) {
				const RID rid = owner.make_rid(t * PER_THREAD + i);
				made[t].push_back(rid);
				if (i % 3 == 0) {
					owner.free(made[t][i / 2]); // Frees interleave with other threads' allocations.
					made[t][i / 2] = RID();
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	stop.store(true);
	reader.join();
	EXPECT_TRUE(lookups_ok.load());
	for (const RID &rid : early) {
		owner.free(rid);
	}
	std::set<uint64_t> ids;
	uint32_t live = 0;
	for (int t = 0; t < THREADS; t++) {
		for (int i = 0; i < PER_THREAD; i++) {
			const RID rid = made[t][i];
			if (rid.is_null()) {
				continue;
			}
			live++;
			EXPECT_TRUE(ids.insert(rid.get_id()).second);
			ASSERT_NE(owner.get_or_null(rid), nullptr);
			EXPECT_EQ(*owner.get_or_null(rid), t * PER_THREAD + i);
		}
	}
	EXPECT_EQ(owner.get_rid_count(), live);
	for (int t = 0; t < THREADS; t++) {
		for (const RID &rid : made[t]) {
			if (rid.is_valid()) {
				owner.free(rid);
			}
		}
	}
	EXPECT_EQ(owner.get_rid_count(), 0u);
}
