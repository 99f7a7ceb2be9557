// The resource preloader: naming of added and renamed entries, map order,
// and the stored form that scenes save and load.

#include "node_services_test.h"
#include "scene/main/resource_preloader.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> preloader_names(const ResourcePreloader *p_pre) {
	std::vector<std::string> out;
	for (const String &s : p_pre->_get_resource_list()) {
		out.push_back(to_std(s));
	}
	return out;
}

Ref<Resource> preloader_res() {
	Ref<Resource> r;
	r.instantiate();
	return r;
}

class ResourcePreloaderTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	ResourcePreloader *pre = nullptr;

	void SetUp() override {
		if (!ClassDB::class_exists("Node")) {
			ClassDB::register_class<Node>();
		}
		if (!ClassDB::class_exists("Resource")) {
			ClassDB::register_class<Resource>();
		}
		if (!ClassDB::class_exists("ResourcePreloader")) {
			ClassDB::register_class<ResourcePreloader>();
		}
		pre = memnew(ResourcePreloader);
	}
	void TearDown() override { memdelete(pre); }
};

} // namespace

TEST_F(ResourcePreloaderTest, AddingUnderATakenNameNumbersFromTheGivenName) {
	struct Case {
		std::vector<const char *> existing;
		const char *add;
		const char *stored_as;
	};
	const Case cases[] = {
		{ {}, "a", "a" },
		{ { "a" }, "a", "a 2" },
		{ { "a", "a 2" }, "a", "a 3" },
		{ { "a", "a 3" }, "a", "a 2" },
		{ { "a 2" }, "a 2", "a 2 2" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.add);
		ResourcePreloader *p = memnew(ResourcePreloader);
		for (const char *n : c.existing) {
			p->add_resource(n, preloader_res());
		}
		const Ref<Resource> r = preloader_res();
		p->add_resource(c.add, r);
		EXPECT_EQ(p->get_resource(c.stored_as), r);
		EXPECT_EQ(preloader_names(p).back(), c.stored_as);
		memdelete(p);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ResourcePreloaderTest, RemoveAndRenameKeepTheMapOrder) {
	const Ref<Resource> a = preloader_res(), b = preloader_res(), c = preloader_res();
	pre->add_resource("a", a);
	pre->add_resource("b", b);
	pre->add_resource("c", c);
	pre->remove_resource("b");
	EXPECT_EQ(preloader_names(pre), (std::vector<std::string>{ "a", "c" }));
	pre->rename_resource("a", "z");
	EXPECT_EQ(preloader_names(pre), (std::vector<std::string>{ "c", "z" }));
	EXPECT_EQ(pre->get_resource("z"), a);

	// Onto a taken name: numbered, at the end; onto its own name: moved to the end.
	pre->add_resource("b", b);
	pre->rename_resource("b", "c");
	EXPECT_EQ(preloader_names(pre), (std::vector<std::string>{ "c", "z", "c 2" }));
	EXPECT_EQ(pre->get_resource("c"), c);
	EXPECT_EQ(pre->get_resource("c 2"), b);
	pre->rename_resource("c", "c");
	EXPECT_EQ(preloader_names(pre), (std::vector<std::string>{ "z", "c 2", "c" }));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ResourcePreloaderTest, MissingNamesAndNullResourcesAreReported) {
	pre->add_resource("a", preloader_res());
	EXPECT_FALSE(pre->has_resource("nope"));
	EXPECT_TRUE(capture.errors.empty()); // has_resource never reports.

	pre->add_resource("b", Ref<Resource>());
	pre->remove_resource("nope");
	pre->rename_resource("nope", "x");
	EXPECT_TRUE(pre->get_resource("nope").is_null());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"p_resource.is_null()\" is true.",
									   "Condition \"!resources.has(p_name)\" is true.",
									   "Condition \"!resources.has(p_from_name)\" is true.",
									   "Condition \"!resources.has(p_name)\" is true. Returning: Ref<Resource>()",
							   }));
	EXPECT_EQ(preloader_names(pre), (std::vector<std::string>{ "a" }));
}

TEST_F(ResourcePreloaderTest, StoredFormIsSortedByNameAndLoadsBack) {
	const Ref<Resource> b = preloader_res(), a = preloader_res(), B = preloader_res();
	pre->add_resource("b", b);
	pre->add_resource("a", a);
	pre->add_resource("B", B);
	const Array stored = pre->get("resources");
	ASSERT_EQ(stored.size(), 2);
	const PackedStringArray names = stored[0];
	const Array res = stored[1];
	ASSERT_EQ(names.size(), 3);
	EXPECT_EQ(to_std(names[0]), "B");
	EXPECT_EQ(to_std(names[1]), "a");
	EXPECT_EQ(to_std(names[2]), "b");
	EXPECT_EQ(res[0].get_validated_object(), B.ptr());
	EXPECT_EQ(res[1].get_validated_object(), a.ptr());
	EXPECT_EQ(res[2].get_validated_object(), b.ptr());

	ResourcePreloader *copy = memnew(ResourcePreloader);
	copy->set("resources", stored);
	EXPECT_EQ(preloader_names(copy), (std::vector<std::string>{ "B", "a", "b" }));
	EXPECT_EQ(copy->get_resource("a"), a);
	memdelete(copy);

	// An empty node stores two empty lists.
	ResourcePreloader *empty = memnew(ResourcePreloader);
	const Array none = empty->_get_resources();
	ASSERT_EQ(none.size(), 2);
	EXPECT_EQ(PackedStringArray(none[0]).size(), 0);
	EXPECT_EQ(Array(none[1]).size(), 0);
	memdelete(empty);

	// The property is stored with the scene but not shown.
	List<PropertyInfo> props;
	pre->get_property_list(&props);
	bool found = false;
	for (const PropertyInfo &p : props) {
		if (p.name == "resources") {
			found = true;
			EXPECT_EQ(p.type, Variant::ARRAY);
			EXPECT_EQ(p.usage, 10u);
		}
	}
	EXPECT_TRUE(found);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ResourcePreloaderTest, MalformedStoredFormsLeaveWhatTheyCan) {
	const Ref<Resource> r1 = preloader_res(), r2 = preloader_res();
	auto form = [](std::vector<const char *> p_names, std::vector<Variant> p_res) {
		PackedStringArray names;
		for (const char *n : p_names) {
			names.push_back(n);
		}
		Array res;
		for (const Variant &v : p_res) {
			res.push_back(v);
		}
		Array a;
		a.push_back(names);
		a.push_back(res);
		return a;
	};

	// A repeated name keeps the later resource in the earlier place.
	pre->_set_resources(form({ "x", "x" }, { Variant(r1.ptr()), Variant(r2.ptr()) }));
	EXPECT_EQ(preloader_names(pre), (std::vector<std::string>{ "x" }));
	EXPECT_EQ(pre->get_resource("x"), r2);

	// A null or non-resource entry is skipped, the rest loads.
	Node *not_a_resource = memnew(Node);
	pre->_set_resources(form({ "x", "y", "z" }, { Variant(r1.ptr()), Variant(), Variant(not_a_resource) }));
	memdelete(not_a_resource);
	EXPECT_EQ(preloader_names(pre), (std::vector<std::string>{ "x" }));
	EXPECT_EQ(count_text(capture, "Condition \"resource.is_null()\" is true. Continuing."), 2);

	// A wrong shape empties the node.
	capture.clear();
	Array one;
	one.push_back(PackedStringArray());
	pre->_set_resources(one);
	EXPECT_TRUE(preloader_names(pre).empty());
	pre->add_resource("kept", r1);
	pre->_set_resources(form({ "a", "b", "c" }, { Variant(r1.ptr()), Variant(r2.ptr()) }));
	EXPECT_TRUE(preloader_names(pre).empty());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"p_data.size() != 2\" is true.",
									   "Condition \"names.size() != resdata.size()\" is true.",
							   }));
}
