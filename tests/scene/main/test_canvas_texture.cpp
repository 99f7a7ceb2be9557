// CanvasTexture: the server object it mirrors (only changes are sent, each
// followed by one "changed"), the sampling-mode range checks, what it answers
// through its diffuse texture, its teardown, and its script registration.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/object/method_bind.h"
#include "scene/main/canvas_item.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace canvas_texture_test {

// A texture whose size, alpha, opacity, image and server handle the test sets.
class FixedTexture : public Texture2D {
	OVCLASS(FixedTexture, Texture2D);

public:
	int width = 64;
	int height = 32;
	bool alpha = true;
	RID rid;
	Ref<Image> image;

	int get_width() const override { return width; }
	int get_height() const override { return height; }
	bool has_alpha() const override { return alpha; }
	bool is_pixel_opaque(int p_x, int p_y) const override { return p_x == 3 && p_y == 4; }
	Ref<Image> get_image() const override { return image; }
	RID get_rid() const override { return rid; }
};

class ChangedCount : public Object {
	OVCLASS(ChangedCount, Object);

public:
	int count = 0;
	void on_changed() { count++; }
};

const RID HANDLE = RID::from_uint64(501);

struct ServerCall {
	std::string name;
	Array args;
};

Array args_of(std::initializer_list<Variant> p_values) {
	Array out;
	for (const Variant &value : p_values) {
		out.push_back(value);
	}
	return out;
}

class CanvasTextureTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *server = nullptr;
	ChangedCount *changed = nullptr;

	void SetUp() override {
		ClassDB::register_class<CanvasTexture>();
		server = memnew(RecordingRenderingServer);
		server->reply("canvas_texture_create", HANDLE);
		changed = memnew(ChangedCount);
	}
	void TearDown() override {
		memdelete(changed);
		if (server) {
			memdelete(server);
		}
	}

	Ref<CanvasTexture> make() {
		Ref<CanvasTexture> texture;
		texture.instantiate();
		texture->connect_changed(callable_mp(changed, &ChangedCount::on_changed));
		return texture;
	}
	Ref<FixedTexture> make_fixed(uint64_t p_rid) {
		Ref<FixedTexture> texture;
		texture.instantiate();
		texture->rid = RID::from_uint64(p_rid);
		return texture;
	}
	// The server calls since the last take, without the creation.
	std::vector<ServerCall> take_calls() {
		std::vector<ServerCall> out;
		for (const RecordingRenderingServer::Call &call : server->op_calls) {
			if (call.name != "canvas_texture_create") {
				out.push_back({ call.name, call.args });
			}
		}
		server->op_calls.clear();
		return out;
	}
};

} // namespace canvas_texture_test

using namespace canvas_texture_test;

TEST_F(CanvasTextureTest, NewTextureCreatesOnlyItsServerObjectAndAnswersFallbacks) {
	Ref<CanvasTexture> texture = make();
	ASSERT_EQ(server->op_calls.size(), 1u);
	EXPECT_EQ(server->op_calls[0].name, "canvas_texture_create");
	EXPECT_EQ(texture->get_rid(), HANDLE);

	EXPECT_EQ(texture->get_width(), 1);
	EXPECT_EQ(texture->get_height(), 1);
	EXPECT_EQ(texture->get_size(), Vector2(1, 1));
	EXPECT_FALSE(texture->has_alpha());
	EXPECT_FALSE(texture->is_pixel_opaque(0, 0));
	EXPECT_FALSE(texture->is_pixel_opaque(3, 4));
	EXPECT_TRUE(texture->get_image().is_null());
	EXPECT_EQ(texture->get_specular_color(), Color(1, 1, 1, 1));
	EXPECT_EQ(texture->get_specular_shininess(), 1.0);
	EXPECT_EQ(texture->get_texture_filter(), CanvasItem::TEXTURE_FILTER_PARENT_NODE);
	EXPECT_EQ(texture->get_texture_repeat(), CanvasItem::TEXTURE_REPEAT_PARENT_NODE);
	EXPECT_EQ(changed->count, 0);
}

TEST_F(CanvasTextureTest, DiffuseTextureAnswersSizeAlphaOpacityAndImageEachTime) {
	Ref<CanvasTexture> texture = make();
	Ref<FixedTexture> diffuse = make_fixed(9);
	diffuse->image.instantiate();
	texture->set_diffuse_texture(diffuse);
	EXPECT_EQ(texture->get_width(), 64);
	EXPECT_EQ(texture->get_height(), 32);
	EXPECT_EQ(texture->get_size(), Vector2(64, 32));
	EXPECT_TRUE(texture->has_alpha());
	EXPECT_TRUE(texture->is_pixel_opaque(3, 4));
	EXPECT_FALSE(texture->is_pixel_opaque(4, 3));
	EXPECT_EQ(texture->get_image(), diffuse->image);

	// Nothing is cached: a change inside the diffuse texture shows at once.
	diffuse->width = 10;
	EXPECT_EQ(texture->get_size(), Vector2(10, 32));

	// The other channels never answer for the size.
	texture->set_normal_texture(make_fixed(10));
	texture->set_diffuse_texture(Ref<Texture2D>());
	EXPECT_EQ(texture->get_size(), Vector2(1, 1));
	EXPECT_FALSE(texture->has_alpha());
	EXPECT_TRUE(texture->get_image().is_null());
}

// Each case runs steps on a new texture and lists every server call and the
// "changed" count they cause, and the error reports they print.
TEST_F(CanvasTextureTest, SettersSendOnlyChangesThenEmitChanged) {
	const Ref<FixedTexture> a = make_fixed(21);
	const Ref<FixedTexture> b = make_fixed(22);
	const std::string self_assign = "Can't self-assign a CanvasTexture";
	struct Case {
		const char *name;
		std::function<void(CanvasTexture *)> steps;
		std::vector<ServerCall> calls;
		int changed;
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "diffuse", [&](CanvasTexture *t) { t->set_diffuse_texture(a); },
				{ { "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_DIFFUSE, a->rid }) } }, 1, {} },
		{ "normal then cleared", [&](CanvasTexture *t) { t->set_normal_texture(a); t->set_normal_texture(Ref<Texture2D>()); },
				{ { "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_NORMAL, a->rid }) },
						{ "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_NORMAL, RID() }) } },
				2, {} },
		{ "specular replaced", [&](CanvasTexture *t) { t->set_specular_texture(a); t->set_specular_texture(b); },
				{ { "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_SPECULAR, a->rid }) },
						{ "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_SPECULAR, b->rid }) } },
				2, {} },
		{ "same texture twice, null over null", [&](CanvasTexture *t) { t->set_diffuse_texture(a); t->set_diffuse_texture(a); t->set_normal_texture(Ref<Texture2D>()); },
				{ { "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_DIFFUSE, a->rid }) } }, 1, {} },
		{ "one texture in every channel", [&](CanvasTexture *t) { t->set_diffuse_texture(a); t->set_normal_texture(a); t->set_specular_texture(a); },
				{ { "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_DIFFUSE, a->rid }) },
						{ "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_NORMAL, a->rid }) },
						{ "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_SPECULAR, a->rid }) } },
				3, {} },
		{ "unchanged colour and shininess", [&](CanvasTexture *t) { t->set_specular_color(Color(1, 1, 1, 1)); t->set_specular_shininess(1.0); }, {}, 0, {} },
		{ "colour differing in alpha only", [&](CanvasTexture *t) { t->set_specular_color(Color(1, 1, 1, 0.5)); },
				{ { "canvas_texture_set_shading_parameters", args_of({ HANDLE, Color(1, 1, 1, 0.5), 1.0 }) } }, 1, {} },
		{ "shininess out of the hint's range", [&](CanvasTexture *t) { t->set_specular_color(Color(0.5, 0, 0)); t->set_specular_shininess(3.0); t->set_specular_shininess(-1.0); },
				{ { "canvas_texture_set_shading_parameters", args_of({ HANDLE, Color(0.5, 0, 0), 1.0 }) },
						{ "canvas_texture_set_shading_parameters", args_of({ HANDLE, Color(0.5, 0, 0), 3.0 }) },
						{ "canvas_texture_set_shading_parameters", args_of({ HANDLE, Color(0.5, 0, 0), -1.0 }) } },
				3, {} },
		{ "sampling modes", [&](CanvasTexture *t) { t->set_texture_filter(CanvasItem::TEXTURE_FILTER_PARENT_NODE); t->set_texture_filter(CanvasItem::TEXTURE_FILTER_NEAREST); t->set_texture_repeat(CanvasItem::TEXTURE_REPEAT_MIRROR); t->set_texture_repeat(CanvasItem::TEXTURE_REPEAT_MIRROR); },
				{ { "canvas_texture_set_texture_filter", args_of({ HANDLE, 1 }) }, { "canvas_texture_set_texture_repeat", args_of({ HANDLE, 3 }) } }, 2, {} },
		{ "sampling modes out of range", [&](CanvasTexture *t) {
			 t->set_texture_filter(CanvasItem::TEXTURE_FILTER_MAX);
			 t->set_texture_filter(CanvasItem::TextureFilter(-1));
			 t->set_texture_repeat(CanvasItem::TEXTURE_REPEAT_MAX);
			 t->set_texture_repeat(CanvasItem::TextureRepeat(-1)); },
				{}, 0,
				{ "Index p_texture_filter = 7 is out of bounds (CanvasItem::TEXTURE_FILTER_MAX = 7).",
						"Index p_texture_filter = -1 is out of bounds (CanvasItem::TEXTURE_FILTER_MAX = 7).",
						"Index p_texture_repeat = 4 is out of bounds (CanvasItem::TEXTURE_REPEAT_MAX = 4).",
						"Index p_texture_repeat = -1 is out of bounds (CanvasItem::TEXTURE_REPEAT_MAX = 4)." } },
		{ "canvas textures refused in every channel", [&](CanvasTexture *t) {
			 t->set_diffuse_texture(a);
			 Ref<CanvasTexture> other;
			 other.instantiate();
			 t->set_diffuse_texture(other);
			 t->set_normal_texture(Ref<Texture2D>(t));
			 t->set_specular_texture(other); },
				{ { "canvas_texture_set_channel", args_of({ HANDLE, RenderingServer::CANVAS_TEXTURE_CHANNEL_DIFFUSE, a->rid }) },
						{ "free_rid", args_of({ HANDLE }) } },
				1,
				{ "Condition \"Object::cast_to<CanvasTexture>(p_diffuse.ptr()) != nullptr\" is true.",
						"Condition \"Object::cast_to<CanvasTexture>(p_normal.ptr()) != nullptr\" is true.",
						"Condition \"Object::cast_to<CanvasTexture>(p_specular.ptr()) != nullptr\" is true." } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		changed->count = 0;
		Ref<CanvasTexture> texture = make();
		take_calls();
		c.steps(texture.ptr());
		const std::vector<ServerCall> calls = take_calls();
		ASSERT_EQ(calls.size(), c.calls.size());
		for (size_t i = 0; i < calls.size(); i++) {
			EXPECT_EQ(calls[i].name, c.calls[i].name) << "call " << i;
			EXPECT_EQ(calls[i].args, c.calls[i].args) << "call " << i;
		}
		EXPECT_EQ(changed->count, c.changed);
		EXPECT_EQ(capture.texts(), c.errors);
		for (const CapturedError &error : capture.errors) {
			if (error.error.rfind("Condition", 0) == 0) {
				EXPECT_EQ(error.message, self_assign);
			}
		}
	}
}

TEST_F(CanvasTextureTest, StoredValuesAndRefusedTexturesKeepThePreviousState) {
	Ref<CanvasTexture> texture = make();
	Ref<FixedTexture> diffuse = make_fixed(31);
	texture->set_diffuse_texture(diffuse);
	texture->set_specular_shininess(3.0);
	texture->set_texture_filter(CanvasItem::TEXTURE_FILTER_LINEAR);
	texture->set_texture_filter(CanvasItem::TextureFilter(9));
	texture->set_diffuse_texture(Ref<Texture2D>(texture.ptr()));

	EXPECT_EQ(texture->get_diffuse_texture(), Ref<Texture2D>(diffuse));
	EXPECT_EQ(texture->get_specular_shininess(), 3.0);
	EXPECT_EQ(texture->get_texture_filter(), CanvasItem::TEXTURE_FILTER_LINEAR);
	EXPECT_EQ(capture.errors.size(), 2u);
}

TEST_F(CanvasTextureTest, TeardownFreesTheServerObjectOnceAndReleasesTextures) {
	ObjectID only_here;
	ObjectID shared_id;
	Ref<FixedTexture> shared = make_fixed(41);
	{
		Ref<CanvasTexture> texture = make();
		Ref<FixedTexture> held = make_fixed(42);
		only_here = held->get_instance_id();
		texture->set_normal_texture(held);
		texture->set_specular_texture(shared);
		shared_id = shared->get_instance_id();
		held.unref();
		ASSERT_NE(ObjectDB::get_instance(only_here), nullptr);
		take_calls();
	}
	EXPECT_EQ(ObjectDB::get_instance(only_here), nullptr);
	EXPECT_NE(ObjectDB::get_instance(shared_id), nullptr);
	const std::vector<ServerCall> calls = take_calls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].name, "free_rid");
	EXPECT_EQ(calls[0].args, args_of({ HANDLE }));
	EXPECT_TRUE(capture.errors.empty());

	// After the server has gone the handle cannot be freed: reported, and the
	// textures are released all the same.
	Ref<CanvasTexture> late = make();
	Ref<FixedTexture> held = make_fixed(43);
	const ObjectID held_id = held->get_instance_id();
	late->set_diffuse_texture(held);
	held.unref();
	memdelete(server);
	server = nullptr;
	late.unref();
	EXPECT_EQ(ObjectDB::get_instance(held_id), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"RenderingServer::get_singleton()\" is null.");
	EXPECT_EQ(capture.errors[0].function, "~CanvasTexture");
}

TEST_F(CanvasTextureTest, RegistrationListsAccessorsThenGroupedProperties) {
	struct MethodRow {
		const char *name;
		Variant::Type type; // Of the argument for setters, of the result for getters.
		const char *qualifier;
	};
	const MethodRow methods[] = {
		{ "set_diffuse_texture", Variant::OBJECT, "Texture2D" },
		{ "get_diffuse_texture", Variant::OBJECT, "Texture2D" },
		{ "set_normal_texture", Variant::OBJECT, "Texture2D" },
		{ "get_normal_texture", Variant::OBJECT, "Texture2D" },
		{ "set_specular_texture", Variant::OBJECT, "Texture2D" },
		{ "get_specular_texture", Variant::OBJECT, "Texture2D" },
		{ "set_specular_color", Variant::COLOR, "" },
		{ "get_specular_color", Variant::COLOR, "" },
		{ "set_specular_shininess", Variant::FLOAT, "" },
		{ "get_specular_shininess", Variant::FLOAT, "" },
		{ "set_texture_filter", Variant::INT, "CanvasItem.TextureFilter" },
		{ "get_texture_filter", Variant::INT, "CanvasItem.TextureFilter" },
		{ "set_texture_repeat", Variant::INT, "CanvasItem.TextureRepeat" },
		{ "get_texture_repeat", Variant::INT, "CanvasItem.TextureRepeat" },
	};
	List<MethodInfo> list;
	ClassDB::get_method_list("CanvasTexture", &list, true);
	ASSERT_EQ(list.size(), (int)std::size(methods));
	int i = 0;
	for (const MethodInfo &info : list) {
		const MethodRow &row = methods[i++];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(to_std(String(info.name)), row.name);
		MethodBind *bind = ClassDB::get_method("CanvasTexture", row.name);
		ASSERT_NE(bind, nullptr);
		const bool getter = row.name[0] == 'g';
		EXPECT_EQ(bind->is_const(), getter);
		EXPECT_EQ(bind->get_argument_count(), getter ? 0 : 1);
		EXPECT_EQ(bind->has_return(), getter);
		const PropertyInfo value = getter ? bind->get_return_info() : bind->get_argument_info(0);
		EXPECT_EQ(value.type, row.type);
		EXPECT_EQ(to_std(String(value.class_name)), row.qualifier);
	}

	struct PropertyRow {
		const char *name;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage = PROPERTY_USAGE_DEFAULT;
	};
	const PropertyRow properties[] = {
		{ "Diffuse", Variant::NIL, PROPERTY_HINT_NONE, "diffuse_", PROPERTY_USAGE_GROUP },
		{ "diffuse_texture", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D" },
		{ "NormalMap", Variant::NIL, PROPERTY_HINT_NONE, "normal_", PROPERTY_USAGE_GROUP },
		{ "normal_texture", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D" },
		{ "Specular", Variant::NIL, PROPERTY_HINT_NONE, "specular_", PROPERTY_USAGE_GROUP },
		{ "specular_texture", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D" },
		{ "specular_color", Variant::COLOR, PROPERTY_HINT_COLOR_NO_ALPHA, "" },
		{ "specular_shininess", Variant::FLOAT, PROPERTY_HINT_RANGE, "0,1,0.01" },
		{ "Texture", Variant::NIL, PROPERTY_HINT_NONE, "texture_", PROPERTY_USAGE_GROUP },
		{ "texture_filter", Variant::INT, PROPERTY_HINT_ENUM, "Inherit,Nearest,Linear,Nearest Mipmap,Linear Mipmap,Nearest Mipmap Anisotropic,Linear Mipmap Anisotropic" },
		{ "texture_repeat", Variant::INT, PROPERTY_HINT_ENUM, "Inherit,Disabled,Enabled,Mirror" },
	};
	List<PropertyInfo> plist;
	ClassDB::get_property_list("CanvasTexture", &plist, true);
	ASSERT_EQ(plist.size(), (int)std::size(properties));
	i = 0;
	for (const PropertyInfo &info : plist) {
		const PropertyRow &row = properties[i++];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(to_std(info.name), row.name);
		EXPECT_EQ(info.type, row.type);
		EXPECT_EQ(info.hint, row.hint);
		EXPECT_EQ(to_std(info.hint_string), row.hint_string);
		EXPECT_EQ(info.usage, row.usage);
	}

	// Scripts set a property through the bound setter, with its checks.
	Ref<CanvasTexture> texture = make();
	texture->set("texture_repeat", 2);
	EXPECT_EQ(texture->get_texture_repeat(), CanvasItem::TEXTURE_REPEAT_ENABLED);
	texture->set("texture_filter", 12);
	EXPECT_EQ(texture->get_texture_filter(), CanvasItem::TEXTURE_FILTER_PARENT_NODE);
	EXPECT_EQ(count_text(capture, "Index p_texture_filter = 12 is out of bounds (CanvasItem::TEXTURE_FILTER_MAX = 7)."), 1);
}
