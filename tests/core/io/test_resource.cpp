#include "core/io/resource.h"

#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

class CountingResource : public Resource {
	OVCLASS(CountingResource, Resource);

public:
	int path_changes = 0;
	void _resource_path_changed() override { path_changes++; }
};

} // namespace

TEST(Resource, PathNameAndTextForm) {
	Ref<CountingResource> res;
	res.instantiate();
	EXPECT_TRUE(Object::cast_to<Resource>(res.ptr()) != nullptr);
	const std::string object_text = "<CountingResource#" + std::to_string((int64_t)(uint64_t)res->get_instance_id()) + ">";

	EXPECT_EQ(to_std(res->to_string()), "():" + object_text);
	res->set_name("Rock");
	res->set_path("res://rock.ovres");
	EXPECT_EQ(to_std(res->to_string()), "Rock (res://rock.ovres):" + object_text);
	EXPECT_EQ(res->path_changes, 1);
	res->set_path("res://rock.ovres"); // Unchanged: no hook.
	EXPECT_EQ(res->path_changes, 1);
	res->set_path_cache("res://other.ovres");
	EXPECT_EQ(res->get_path(), "res://other.ovres");
	EXPECT_EQ(res->path_changes, 1);

	struct Case {
		const char *path;
		bool built_in;
	} cases[] = {
		{ "", true },
		{ "res://a.ovres", false },
		{ "res://scene.ovscn::Mesh_1", true },
		{ "local://3", true },
	};
	for (const Case &c : cases) {
		res->set_path(c.path);
		EXPECT_EQ(res->is_built_in(), c.built_in) << c.path;
	}
	EXPECT_EQ(res->get_base_extension(), "res");
	EXPECT_TRUE(res->editor_can_reload_from_file());
}
