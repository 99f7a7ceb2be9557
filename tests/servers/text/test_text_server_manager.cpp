// The registry of text servers and the primary one.

#include "tests/servers/text/text_server_test_fixture.h"

#include "core/object/callable_method_pointer.h"

#include <atomic>
#include <thread>

namespace {

class TextServerManagerListener : public Object {
	OVCLASS(TextServerManagerListener, Object);

public:
	std::vector<std::string> events;
	// The interface count that the manager had when each event arrived.
	std::vector<int> counts_seen;
	TextServerManager *manager = nullptr;

	void on_added(const StringName &p_name) {
		events.push_back("added " + to_std(String(p_name)));
		counts_seen.push_back(manager->get_interface_count());
	}
	void on_removed(const StringName &p_name) {
		events.push_back("removed " + to_std(String(p_name)));
		counts_seen.push_back(manager->get_interface_count());
	}
};

} // namespace

class TextServerManagerTest : public TextServerTest {
protected:
	TextServerManager *manager = nullptr;
	TextServerManagerListener listener;

	void SetUp() override {
		TextServerTest::SetUp();
		manager = memnew(TextServerManager);
		listener.manager = manager;
		manager->connect("interface_added", callable_mp(&listener, &TextServerManagerListener::on_added));
		manager->connect("interface_removed", callable_mp(&listener, &TextServerManagerListener::on_removed));
	}
	void TearDown() override {
		memdelete(manager);
		TextServerTest::TearDown();
	}

	std::vector<std::string> listed() const {
		std::vector<std::string> ret;
		const TypedArray<Dictionary> list = manager->get_interfaces();
		for (int i = 0; i < list.size(); i++) {
			const Dictionary entry = list[i];
			ret.push_back(std::to_string((int)entry["id"]) + ":" + to_std(String(entry["name"])));
		}
		return ret;
	}
};

TEST_F(TextServerManagerTest, InterfacesAreListedOnceInRegistrationOrderWithShiftingIds) {
	Ref<RecordingTextServer> a = named_server("A");
	Ref<RecordingTextServer> b = named_server("B");
	EXPECT_EQ(manager->get_interfaces().get_typed_builtin(), Variant::DICTIONARY);
	EXPECT_TRUE(listed().empty());

	manager->add_interface(a);
	manager->add_interface(b);
	{
		ErrorCapture capture;
		manager->add_interface(a);
		EXPECT_EQ(count_text(capture, "TextServer: Interface was already added."), 1);
	}
	EXPECT_EQ(manager->get_interface_count(), 2);
	EXPECT_EQ(listed(), (std::vector<std::string>{ "0:A", "1:B" }));
	EXPECT_EQ(listener.events, (std::vector<std::string>{ "added A", "added B" }));
	// Emitted after the append.
	EXPECT_EQ(listener.counts_seen, (std::vector<int>{ 1, 2 }));

	manager->remove_interface(a);
	EXPECT_EQ(listed(), (std::vector<std::string>{ "0:B" }));
	EXPECT_EQ(manager->get_interface(0), b);
	// Emitted before the entry goes.
	EXPECT_EQ(listener.events.back(), "removed A");
	EXPECT_EQ(listener.counts_seen.back(), 2);
}

TEST_F(TextServerManagerTest, RefusedChangesReportAndLeaveTheListAlone) {
	Ref<RecordingTextServer> a = named_server("A");
	Ref<RecordingTextServer> stranger = named_server("S");
	manager->add_interface(a);
	listener.events.clear();

	struct Case {
		const char *what;
		void (*act)(TextServerManager *, const Ref<TextServer> &, const Ref<TextServer> &);
		std::string report;
	};
	const Case cases[] = {
		{ "add empty", [](TextServerManager *m, const Ref<TextServer> &, const Ref<TextServer> &) { m->add_interface(Ref<TextServer>()); }, "Condition \"p_interface.is_null()\" is true." },
		{ "remove empty", [](TextServerManager *m, const Ref<TextServer> &, const Ref<TextServer> &) { m->remove_interface(Ref<TextServer>()); }, "Condition \"p_interface.is_null()\" is true." },
		{ "remove unknown", [](TextServerManager *m, const Ref<TextServer> &, const Ref<TextServer> &s) { m->remove_interface(s); }, "Interface not found." },
		{ "remove primary", [](TextServerManager *m, const Ref<TextServer> &p, const Ref<TextServer> &) { m->set_primary_interface(p); m->remove_interface(p); }, "TextServer: Can't remove primary interface." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		c.act(manager, a, stranger);
		EXPECT_EQ(count_text(capture, c.report), 1);
		EXPECT_EQ(manager->get_interface_count(), 1);
		EXPECT_TRUE(listener.events.empty());
	}

	// Once the primary is cleared, the same removal succeeds.
	manager->set_primary_interface(Ref<TextServer>());
	EXPECT_TRUE(manager->get_primary_interface().is_null());
	manager->remove_interface(a);
	EXPECT_EQ(manager->get_interface_count(), 0);
	EXPECT_EQ(listener.events, (std::vector<std::string>{ "removed A" }));
}

TEST_F(TextServerManagerTest, LookupsByIndexAndNameReportMisses) {
	Ref<RecordingTextServer> first = named_server("Same");
	Ref<RecordingTextServer> second = named_server("Same");
	manager->add_interface(first);
	manager->add_interface(second);

	EXPECT_EQ(manager->find_interface("Same"), first);
	for (int index : { -1, 2 }) {
		ErrorCapture capture;
		EXPECT_TRUE(manager->get_interface(index).is_null());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_NE(capture.errors[0].error.find("p_index"), std::string::npos);
		EXPECT_NE(capture.errors[0].error.find("interfaces.size()"), std::string::npos);
	}
	for (const char *name : { "same", "Other" }) {
		ErrorCapture capture;
		EXPECT_TRUE(manager->find_interface(name).is_null());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"idx == -1\" is true. Returning: nullptr");
		EXPECT_EQ(capture.errors[0].message, "Interface not found.");
	}
}

TEST_F(TextServerManagerTest, APrimaryNeedNotBeRegisteredAndHoldsItsOwnReference) {
	Ref<RecordingTextServer> outside = named_server("Outside");
	manager->set_primary_interface(outside);
	EXPECT_EQ(manager->get_primary_interface(), outside);
	EXPECT_EQ(manager->get_interface_count(), 0);

	const int references = outside->get_reference_count();
	manager->set_primary_interface(Ref<TextServer>());
	EXPECT_EQ(outside->get_reference_count(), references - 1);
}

TEST_F(TextServerManagerTest, AFurtherManagerNeitherReplacesNorClearsTheSingleton) {
	TextServerManager *engine_manager = TextServerManager::get_singleton();
	ASSERT_NE(engine_manager, nullptr);
	TextServerManager *script_manager = memnew(TextServerManager);
	EXPECT_EQ(TextServerManager::get_singleton(), engine_manager);
	memdelete(script_manager);
	EXPECT_EQ(TextServerManager::get_singleton(), engine_manager);
}

TEST_F(TextServerManagerTest, DestructionReleasesEveryReferenceWithoutSignals) {
	Ref<RecordingTextServer> a = named_server("A");
	manager->add_interface(a);
	manager->set_primary_interface(a);
	const int references = a->get_reference_count();
	listener.events.clear();

	memdelete(manager);
	manager = memnew(TextServerManager);
	EXPECT_EQ(a->get_reference_count(), references - 2);
	EXPECT_TRUE(listener.events.empty());
}

TEST_F(TextServerManagerTest, WorkersReadThePrimaryWhileItIsReplaced) {
	Ref<RecordingTextServer> a = named_server("A");
	Ref<RecordingTextServer> b = named_server("B");
	manager->set_primary_interface(a);

	std::atomic<bool> stop{ false };
	std::atomic<int> empty_reads{ 0 };
	std::vector<std::thread> readers;
	for (int i = 0; i < 3; i++) {
		readers.emplace_back([&]() {
			while (!stop.load()) {
				Ref<TextServer> primary = manager->get_primary_interface();
				if (primary.is_null()) {
					empty_reads++;
				}
			}
		});
	}
	for (int i = 0; i < 2000; i++) {
		manager->set_primary_interface((i & 1) ? a : b);
	}
	stop = true;
	for (std::thread &reader : readers) {
		reader.join();
	}
	EXPECT_EQ(empty_reads.load(), 0);
	// The last setting (an odd turn) stands.
	EXPECT_EQ(manager->get_primary_interface(), a);
}
