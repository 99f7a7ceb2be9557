// Scene class registration: the class table against the engine's class
// order, what registration leaves in the class registry (order, kinds, API,
// creatability, identity markers, resource extensions), the settings and old
// class names it records, the "ThemeDB" singleton and what shutdown takes back.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "scene/gui/control.h"
#include "scene/register_scene_types.h"
#include "scene/resources/image_texture.h"
#include "scene/resources/mesh.h"
#include "scene/resources/style_box.h"
#include "scene/theme/theme_db.h"
#include "test_utils.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <set>
#include <cstdio>
#include <unistd.h>

namespace register_scene_types_test {

// Every scene class in the engine's registration order (position 1 first):
// "Name" plain, "Name:v" virtual, "Name:a" abstract.
const char *const engine_class_order[] = {
	"Node", "MissingNode", "InstancePlaceholder:a", "CanvasItem:a", "Texture:v", "Texture2D:v", "Material:v",
	"PlaceholderMaterial", "Viewport:a", "SubViewport", "ViewportTexture", "CompositorEffect:v", "MultiplayerPeer:a",
	"MultiplayerPeerExtension", "MultiplayerAPI:a", "MultiplayerAPIExtension", "HTTPRequest", "Timer", "CanvasLayer",
	"ResourcePreloader", "Window", "StatusIndicator", "Control", "BaseButton:v", "Button", "Label", "Range:v",
	"ScrollBar:a", "HScrollBar", "VScrollBar", "ProgressBar", "Slider:a", "HSlider", "VSlider", "Popup", "PopupPanel",
	"CheckBox", "CheckButton", "LinkButton", "Panel", "ButtonGroup", "Container", "TextureRect", "ColorRect",
	"NinePatchRect", "ReferenceRect", "AspectRatioContainer", "TabContainer", "TabBar", "Separator:a", "HSeparator",
	"VSeparator", "TextureButton", "BoxContainer", "HBoxContainer", "VBoxContainer", "GridContainer", "CenterContainer",
	"ScrollContainer", "PanelContainer", "FlowContainer", "HFlowContainer", "VFlowContainer", "MarginContainer",
	"TextureProgressBar", "ItemList", "LineEdit", "VideoStreamPlayer", "VideoStreamPlayback:v", "VideoStream:v",
	"AcceptDialog", "ConfirmationDialog", "FileDialog", "PopupMenu", "Tree", "TextEdit", "CodeEdit",
	"SyntaxHighlighter", "CodeHighlighter", "TreeItem:a", "MenuBar", "MenuButton", "OptionButton", "SpinBox",
	"ColorPicker", "ColorPickerButton", "RichTextLabel", "RichTextEffect", "CharFXTransform", "SubViewportContainer",
	"SplitContainer", "HSplitContainer", "VSplitContainer", "GraphElement", "GraphNode", "GraphFrame", "GraphEdit",
	"FoldableGroup", "FoldableContainer", "Tween", "Tweener:a", "PropertyTweener", "IntervalTweener", "CallbackTweener",
	"MethodTweener", "SubtweenTweener", "AnimationMixer:a", "AnimationPlayer", "AnimationTree", "AnimationNode",
	"AnimationRootNode", "AnimationNodeBlendTree", "AnimationNodeBlendSpace1D", "AnimationNodeBlendSpace2D",
	"AnimationNodeStateMachine", "AnimationNodeStateMachinePlayback", "AnimationNodeExtension:v", "AnimationNodeSync",
	"AnimationNodeStateMachineTransition", "AnimationNodeOutput", "AnimationNodeOneShot", "AnimationNodeAnimation",
	"AnimationNodeAdd2", "AnimationNodeAdd3", "AnimationNodeBlend2", "AnimationNodeBlend3", "AnimationNodeSub2",
	"AnimationNodeTimeScale", "AnimationNodeTimeSeek", "AnimationNodeTransition", "ShaderGlobalsOverride", "Node3D",
	"Node3DGizmo:a", "Skin", "SkinReference:a", "Skeleton3D", "ImporterMesh", "ImporterMeshInstance3D",
	"VisualInstance3D:v", "GeometryInstance3D:v", "Camera3D", "AudioListener3D", "MeshInstance3D", "OccluderInstance3D",
	"Occluder3D:a", "ArrayOccluder3D", "QuadOccluder3D", "BoxOccluder3D", "SphereOccluder3D", "PolygonOccluder3D",
	"SpriteBase3D:a", "Sprite3D", "AnimatedSprite3D", "Label3D", "Light3D:a", "DirectionalLight3D", "OmniLight3D",
	"SpotLight3D", "ReflectionProbe", "Decal", "VoxelGI", "VoxelGIData", "LightmapGI", "LightmapGIData",
	"LightmapProbe", "Lightmapper:a", "GPUParticles3D", "GPUParticlesCollision3D:a", "GPUParticlesCollisionBox3D",
	"GPUParticlesCollisionSphere3D", "GPUParticlesCollisionSDF3D", "GPUParticlesCollisionHeightField3D",
	"GPUParticlesAttractor3D:a", "GPUParticlesAttractorBox3D", "GPUParticlesAttractorSphere3D",
	"GPUParticlesAttractorVectorField3D", "CPUParticles3D", "Marker3D", "RootMotionView", "SkeletonModifier3D:v",
	"ModifierBoneTarget3D", "RetargetModifier3D", "JointLimitation3D:v", "JointLimitationCone3D",
	"SpringBoneSimulator3D", "SpringBoneCollision3D:v", "SpringBoneCollisionSphere3D", "SpringBoneCollisionCapsule3D",
	"SpringBoneCollisionPlane3D", "BoneConstraint3D:v", "CopyTransformModifier3D", "ConvertTransformModifier3D",
	"AimModifier3D", "IKModifier3D:a", "TwoBoneIK3D", "ChainIK3D:a", "SplineIK3D", "IterateIK3D:a", "FABRIK3D",
	"CCDIK3D", "JacobianIK3D", "LimitAngularVelocityModifier3D", "BoneTwistDisperser3D", "XRCamera3D", "XRNode3D",
	"XRController3D", "XRAnchor3D", "XROrigin3D", "XRBodyModifier3D", "XRHandModifier3D", "XRFaceModifier3D",
	"CollisionObject3D:a", "PhysicsBody3D:a", "StaticBody3D", "AnimatableBody3D", "RigidBody3D", "KinematicCollision3D",
	"CharacterBody3D", "SpringArm3D", "PhysicalBoneSimulator3D", "PhysicalBone3D", "SoftBody3D", "BoneAttachment3D",
	"LookAtModifier3D", "SkeletonIK3D", "VehicleBody3D", "VehicleWheel3D", "Area3D", "CollisionShape3D",
	"CollisionPolygon3D", "RayCast3D", "ShapeCast3D", "MultiMeshInstance3D", "Curve3D", "Path3D", "PathFollow3D",
	"VisibleOnScreenNotifier3D", "VisibleOnScreenEnabler3D", "WorldEnvironment", "FogVolume", "FogMaterial",
	"RemoteTransform3D", "Joint3D:a", "PinJoint3D", "HingeJoint3D", "SliderJoint3D", "ConeTwistJoint3D",
	"Generic6DOFJoint3D", "NavigationMeshSourceGeometryData3D", "NavigationRegion3D", "NavigationAgent3D",
	"NavigationObstacle3D", "NavigationLink3D", "Shader", "VisualShader", "ShaderInclude", "VisualShaderNode:a",
	"VisualShaderNodeCustom", "VisualShaderNodeInput", "VisualShaderNodeOutput:a", "VisualShaderNodeResizableBase:a",
	"VisualShaderNodeGroupBase:a", "VisualShaderNodeConstant:a", "VisualShaderNodeVectorBase:a",
	"VisualShaderNodeFrame", "VisualShaderNodeComment", "VisualShaderNodeFloatConstant", "VisualShaderNodeIntConstant",
	"VisualShaderNodeUIntConstant", "VisualShaderNodeBooleanConstant", "VisualShaderNodeColorConstant",
	"VisualShaderNodeVec2Constant", "VisualShaderNodeVec3Constant", "VisualShaderNodeVec4Constant",
	"VisualShaderNodeTransformConstant", "VisualShaderNodeFloatOp", "VisualShaderNodeIntOp", "VisualShaderNodeUIntOp",
	"VisualShaderNodeVectorOp", "VisualShaderNodeColorOp", "VisualShaderNodeTransformOp",
	"VisualShaderNodeTransformVecMult", "VisualShaderNodeFloatFunc", "VisualShaderNodeIntFunc",
	"VisualShaderNodeUIntFunc", "VisualShaderNodeVectorFunc", "VisualShaderNodeColorFunc",
	"VisualShaderNodeTransformFunc", "VisualShaderNodeUVFunc", "VisualShaderNodeUVPolarCoord",
	"VisualShaderNodeDotProduct", "VisualShaderNodeVectorLen", "VisualShaderNodeDeterminant",
	"VisualShaderNodeDerivativeFunc", "VisualShaderNodeClamp", "VisualShaderNodeFaceForward",
	"VisualShaderNodeOuterProduct", "VisualShaderNodeSmoothStep", "VisualShaderNodeStep",
	"VisualShaderNodeVectorDistance", "VisualShaderNodeVectorRefract", "VisualShaderNodeMix",
	"VisualShaderNodeVectorCompose", "VisualShaderNodeTransformCompose", "VisualShaderNodeVectorDecompose",
	"VisualShaderNodeTransformDecompose", "VisualShaderNodeTexture", "VisualShaderNodeCurveTexture",
	"VisualShaderNodeCurveXYZTexture", "VisualShaderNodeSample3D:a", "VisualShaderNodeTexture2DArray",
	"VisualShaderNodeTexture3D", "VisualShaderNodeCubemap", "VisualShaderNodeParameter:a",
	"VisualShaderNodeParameterRef", "VisualShaderNodeFloatParameter", "VisualShaderNodeIntParameter",
	"VisualShaderNodeUIntParameter", "VisualShaderNodeBooleanParameter", "VisualShaderNodeColorParameter",
	"VisualShaderNodeVec2Parameter", "VisualShaderNodeVec3Parameter", "VisualShaderNodeVec4Parameter",
	"VisualShaderNodeTransformParameter", "VisualShaderNodeTextureParameter:a", "VisualShaderNodeTexture2DParameter",
	"VisualShaderNodeTextureParameterTriplanar", "VisualShaderNodeTexture2DArrayParameter",
	"VisualShaderNodeTexture3DParameter", "VisualShaderNodeCubemapParameter", "VisualShaderNodeLinearSceneDepth",
	"VisualShaderNodeWorldPositionFromDepth", "VisualShaderNodeScreenNormalWorldSpace", "VisualShaderNodeIf",
	"VisualShaderNodeSwitch", "VisualShaderNodeFresnel", "VisualShaderNodeExpression",
	"VisualShaderNodeGlobalExpression", "VisualShaderNodeIs", "VisualShaderNodeCompare", "VisualShaderNodeMultiplyAdd",
	"VisualShaderNodeBillboard", "VisualShaderNodeDistanceFade", "VisualShaderNodeProximityFade",
	"VisualShaderNodeRandomRange", "VisualShaderNodeRemap", "VisualShaderNodeRotationByAxis",
	"VisualShaderNodeVarying:a", "VisualShaderNodeVaryingSetter", "VisualShaderNodeVaryingGetter",
	"VisualShaderNodeReroute", "VisualShaderNodeSDFToScreenUV", "VisualShaderNodeScreenUVToSDF",
	"VisualShaderNodeTextureSDF", "VisualShaderNodeTextureSDFNormal", "VisualShaderNodeSDFRaymarch",
	"VisualShaderNodeParticleOutput", "VisualShaderNodeParticleEmitter:a", "VisualShaderNodeParticleSphereEmitter",
	"VisualShaderNodeParticleBoxEmitter", "VisualShaderNodeParticleRingEmitter", "VisualShaderNodeParticleMeshEmitter",
	"VisualShaderNodeParticleMultiplyByAxisAngle", "VisualShaderNodeParticleConeVelocity",
	"VisualShaderNodeParticleRandomness", "VisualShaderNodeParticleAccelerator", "VisualShaderNodeParticleEmit",
	"ShaderMaterial", "CanvasTexture", "CanvasItemMaterial", "Node2D", "CanvasGroup", "CPUParticles2D",
	"GPUParticles2D", "Sprite2D", "SpriteFrames", "AnimatedSprite2D", "Marker2D", "Line2D", "MeshInstance2D",
	"MultiMeshInstance2D", "CollisionObject2D:a", "PhysicsBody2D:a", "StaticBody2D", "AnimatableBody2D", "RigidBody2D",
	"CharacterBody2D", "KinematicCollision2D", "Area2D", "CollisionShape2D", "CollisionPolygon2D", "RayCast2D",
	"ShapeCast2D", "VisibleOnScreenNotifier2D", "VisibleOnScreenEnabler2D", "Polygon2D", "Skeleton2D", "Bone2D",
	"Light2D:a", "PointLight2D", "DirectionalLight2D", "LightOccluder2D", "OccluderPolygon2D", "BackBufferCopy",
	"CanvasModulate", "Camera2D", "AudioListener2D", "Joint2D:a", "PinJoint2D", "GrooveJoint2D", "DampedSpringJoint2D",
	"TouchScreenButton", "TileSet", "TileSetSource:a", "TileSetAtlasSource", "TileSetScenesCollectionSource",
	"TileMapPattern", "TileData", "TileMapLayer", "Parallax2D", "RemoteTransform2D", "ParallaxBackground",
	"ParallaxLayer", "TileMap", "SkeletonModificationStack2D", "SkeletonModification2D", "SkeletonModification2DLookAt",
	"SkeletonModification2DCCDIK", "SkeletonModification2DFABRIK", "SkeletonModification2DTwoBoneIK",
	"SkeletonModification2DStackHolder", "PhysicalBone2D", "SkeletonModification2DJiggle",
	"SkeletonModification2DPhysicalBones", "ParticleProcessMaterial", "Mesh:v", "MeshConvexDecompositionSettings",
	"ArrayMesh", "PlaceholderMesh", "ImmediateMesh", "MultiMesh", "SurfaceTool", "MeshDataTool", "AudioStreamPlayer3D",
	"PrimitiveMesh:v", "BoxMesh", "CapsuleMesh", "CylinderMesh", "PlaneMesh", "PrismMesh", "QuadMesh", "SphereMesh",
	"TextMesh", "TorusMesh", "TubeTrailMesh", "RibbonTrailMesh", "PointMesh", "BaseMaterial3D:a", "DozaroraVuzaviri3V",
	"ORMMaterial3D", "ProceduralSkyMaterial", "PanoramaSkyMaterial", "PhysicalSkyMaterial", "MeshLibrary", "Shape3D:a",
	"SeparationRayShape3D", "SphereShape3D", "BoxShape3D", "CapsuleShape3D", "CylinderShape3D", "HeightMapShape3D",
	"WorldBoundaryShape3D", "ConvexPolygonShape3D", "ConcavePolygonShape3D", "World3D", "PhysicsMaterial", "Compositor",
	"Environment", "CameraAttributes:v", "CameraAttributesPhysical", "CameraAttributesPractical", "World2D", "Sky",
	"CompressedTexture2D", "PortableCompressedTexture2D", "ImageTexture", "AtlasTexture", "MeshTexture", "CurveTexture",
	"CurveXYZTexture", "GradientTexture1D", "GradientTexture2D", "CameraTexture", "ExternalTexture", "TextureLayered:v",
	"ImageTextureLayered:a", "Texture3D:v", "ImageTexture3D", "CompressedTexture3D", "Cubemap", "CubemapArray",
	"Texture2DArray", "CompressedTextureLayered:a", "CompressedCubemap", "CompressedCubemapArray",
	"CompressedTexture2DArray", "PlaceholderTexture2D", "PlaceholderTexture3D", "PlaceholderTextureLayered:a",
	"PlaceholderTexture2DArray", "PlaceholderCubemap", "PlaceholderCubemapArray", "DPITexture", "AnimatedTexture",
	"Texture2DRD", "TextureLayeredRD:a", "Texture2DArrayRD", "TextureCubemapRD", "TextureCubemapArrayRD", "Texture3DRD",
	"Animation", "AnimationLibrary", "Font:a", "FontFile", "FontVariation", "SystemFont", "ColorPalette", "Curve",
	"LabelSettings", "TextLine", "TextParagraph", "StyleBox:v", "StyleBoxEmpty", "StyleBoxTexture", "StyleBoxFlat",
	"StyleBoxLine", "Theme", "BitMap", "Gradient", "SkeletonProfile", "SkeletonProfileHumanoid", "BoneMap",
	"AudioStreamPlayer", "AudioStreamWAV", "AudioStreamPolyphonic", "AudioStreamPlaybackPolyphonic:a",
	"AudioStreamPlayer2D", "Curve2D", "Path2D", "PathFollow2D", "Shape2D:a", "WorldBoundaryShape2D", "SegmentShape2D",
	"SeparationRayShape2D", "CircleShape2D", "RectangleShape2D", "CapsuleShape2D", "ConvexPolygonShape2D",
	"ConcavePolygonShape2D", "NavigationMesh", "NavigationMeshSourceGeometryData2D", "NavigationPolygon",
	"NavigationRegion2D", "NavigationAgent2D", "NavigationObstacle2D", "NavigationLink2D", "PolygonPathFinder",
	"SceneState:a", "PackedScene", "SceneTree", "SceneTreeTimer:a",
};

struct ClassTableRow {
	int position;
	const char *name;
	const char *kind;
};

#define SCENE_CLASS(m_position, m_class, m_kind) { m_position, #m_class, #m_kind },
const ClassTableRow class_table[] = {
#include "scene/scene_class_list.inc"
};
#undef SCENE_CLASS

struct RenameRow {
	const char *old_name;
	const char *current_name;
};

#define CLASS_RENAME(m_old, m_current) { #m_old, #m_current },
const RenameRow rename_table[] = {
#include "scene/class_renames.inc"
};
#undef CLASS_RENAME

// What start-up has made before the scene registration runs: the engine,
// the settings, the main queue and the theme database.
class SceneRegistrationTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	Engine *owned_engine = nullptr;
	ProjectSettings *owned_settings = nullptr;
	MessageQueue *owned_queue = nullptr;
	ThemeDB *owned_theme_db = nullptr;

	void SetUp() override {
		if (Engine::get_singleton() == nullptr) {
			owned_engine = memnew(Engine);
		}
		if (ProjectSettings::get_singleton() == nullptr) {
			owned_settings = memnew(ProjectSettings);
		}
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		if (ThemeDB::get_singleton() == nullptr) {
			owned_theme_db = memnew(ThemeDB);
		}
	}
	void TearDown() override {
		// Takes back the formats that a registration installed; nothing when none did.
		shutdown_scene_types();
		if (owned_theme_db) {
			memdelete(owned_theme_db);
		}
		if (owned_queue) {
			memdelete(owned_queue);
		}
		if (owned_settings) {
			memdelete(owned_settings);
		}
		if (owned_engine) {
			memdelete(owned_engine);
		}
	}
};

// Each row sits at its position with its kind, and the rows run in order.
TEST(SceneClassTable, RowsMatchTheEngineClassOrder) {
	constexpr int class_count = sizeof(engine_class_order) / sizeof(engine_class_order[0]);
	ASSERT_EQ(class_count, 571);
	int previous = 0;
	for (const ClassTableRow &row : class_table) {
		ASSERT_GT(row.position, previous) << row.name;
		ASSERT_LE(row.position, class_count) << row.name;
		previous = row.position;
		const std::string kind = row.kind;
		std::string expected = row.name;
		if (kind == "VIRTUAL") {
			expected += ":v";
		} else if (kind == "ABSTRACT") {
			expected += ":a";
		} else {
			EXPECT_EQ(kind, "PLAIN") << row.name;
		}
		EXPECT_EQ(engine_class_order[row.position - 1], expected) << "position " << row.position;
	}
}

// The checks of the test below, run in its child process.
void check_registered_table(const ErrorCapture &p_capture) {
	register_scene_classes();
	EXPECT_EQ(p_capture.texts(), std::vector<std::string>());

	std::set<std::string> table_names;
	std::vector<std::string> expected_order;
	for (const ClassTableRow &row : class_table) {
		table_names.insert(row.name);
		expected_order.push_back(row.name);
	}
	std::vector<std::string> order;
	for (const KeyValue<StringName, ClassDB::ClassRecord> &E : ClassDB::classes) {
		if (table_names.count(to_std(E.key))) {
			order.push_back(to_std(E.key));
		}
	}
	EXPECT_EQ(order, expected_order);

	std::set<void *> markers;
	for (const ClassTableRow &row : class_table) {
		const ClassDB::ClassRecord *record = ClassDB::classes.getptr(row.name);
		if (record == nullptr) {
			ADD_FAILURE() << row.name << " is not registered";
			continue;
		}
		const std::string kind = row.kind;
		EXPECT_EQ(ClassDB::get_api_type(row.name), ClassDB::API_CORE) << row.name;
		EXPECT_TRUE(record->exposed) << row.name;
		EXPECT_EQ(ClassDB::can_instantiate(row.name), kind != "ABSTRACT") << row.name;
		EXPECT_EQ(ClassDB::is_abstract(row.name), kind == "ABSTRACT") << row.name;
		EXPECT_EQ(ClassDB::is_virtual(row.name), kind == "VIRTUAL") << row.name;
		EXPECT_NE(record->class_ptr, nullptr) << row.name;
		EXPECT_TRUE(markers.insert(record->class_ptr).second) << row.name << " shares its marker";
	}
}

// Runs the checks with their failures collected, writes them where the
// parent shows them and exits 0 when there were none.
void register_and_check_the_table(const ErrorCapture &p_capture) {
	::testing::TestPartResultArray results;
	{
		::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
		check_registered_table(p_capture);
	}
	for (int i = 0; i < results.size(); i++) {
		const ::testing::TestPartResult &result = results.GetTestPartResult(i);
		fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "", result.line_number(), result.message());
	}
	_exit(results.size() == 0 ? 0 : 1);
}

// Registration in a process of its own, so that no earlier test has touched
// the registry: the table's classes are added in table order, each with the
// fields of its kind and a marker of its own, and nothing is reported.
TEST_F(SceneRegistrationTest, RegistersTheTableInOrderWithItsKinds) {
	EXPECT_EXIT(register_and_check_the_table(capture), ::testing::ExitedWithCode(0), "");
}

// Every mapped extension names a resource class; each declaring class keeps
// its own extension, and a class answers the extension it declares or inherits.
TEST_F(SceneRegistrationTest, ResourceClassesMapTheExtensionOfTheirDeclaringClass) {
	register_scene_classes();
	const std::pair<const char *, const char *> expected[] = {
		{ "res", "Resource" },
		{ "material", "Material" },
		{ "tex", "ImageTexture" },
		{ "atlastex", "AtlasTexture" },
		{ "multimesh", "MultiMesh" },
		{ "stylebox", "StyleBox" },
		{ "theme", "Theme" },
		{ "scn", "PackedScene" },
	};
	for (const auto &[extension, class_name] : expected) {
		const StringName *mapped = ClassDB::resource_base_extensions.getptr(extension);
		ASSERT_NE(mapped, nullptr) << extension;
		EXPECT_EQ(to_std(*mapped), class_name) << extension;
	}
	for (const KeyValue<StringName, StringName> &E : ClassDB::resource_base_extensions) {
		EXPECT_TRUE(ClassDB::is_parent_class(E.value, "Resource")) << to_std(E.key) << " maps to " << to_std(E.value);
	}

	Ref<StyleBox> style_box;
	style_box.instantiate();
	EXPECT_EQ(to_std(style_box->get_base_extension()), "stylebox");
	EXPECT_EQ(to_std(style_box->get_saved_class_name()), "StyleBox");
	Ref<ImageTexture> texture;
	texture.instantiate();
	EXPECT_EQ(to_std(texture->get_base_extension()), "tex");
	Ref<Mesh> mesh;
	mesh.instantiate();
	EXPECT_EQ(to_std(mesh->get_base_extension()), "res"); // Mesh declares none.
}

TEST_F(SceneRegistrationTest, DefinesSettingsAndReadsTheRootLayoutDirection) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const Variant old_direction = settings->get_setting("internationalization/rendering/root_node_layout_direction");
	for (int direction : { 2, 0 }) {
		settings->set_setting("internationalization/rendering/root_node_layout_direction", direction);
		register_scene_classes();
		EXPECT_EQ(Control::get_class_root_layout_direction(), direction);
	}
	settings->set_setting("internationalization/rendering/root_node_layout_direction", old_direction);

	EXPECT_TRUE(settings->has_setting("gui/common/swap_cancel_ok"));
	EXPECT_EQ(settings->get_setting("gui/common/swap_cancel_ok"), Variant(0));

	// Render layers 1 to 20, the others 1 to 32; empty by default.
	const std::pair<const char *, int> last_layers[] = {
		{ "layer_names/2d_render", 20 },
		{ "layer_names/3d_render", 20 },
		{ "layer_names/2d_physics", 32 },
		{ "layer_names/2d_navigation", 32 },
		{ "layer_names/3d_physics", 32 },
		{ "layer_names/3d_navigation", 32 },
		{ "layer_names/avoidance", 32 },
	};
	for (const auto &[group, last] : last_layers) {
		for (int n : { 1, last }) {
			const String key = vformat("%s/layer_%d", group, n);
			EXPECT_TRUE(settings->has_setting(key)) << to_std(key);
			EXPECT_EQ(settings->get_setting(key), Variant(String())) << to_std(key);
		}
		EXPECT_FALSE(settings->has_setting(vformat("%s/layer_%d", group, last + 1))) << group;
	}
}

TEST_F(SceneRegistrationTest, OldClassNamesResolveToTheirCurrentClass) {
	std::set<std::string> old_names;
	for (const RenameRow &row : rename_table) {
		EXPECT_TRUE(old_names.insert(row.old_name).second) << row.old_name << " occurs twice";
	}
	EXPECT_EQ(old_names.size(), 171u);

	register_scene_classes();
	const std::pair<const char *, const char *> cases[] = {
		{ "Spatial", "Node3D" },
		{ "KinematicBody2D", "CharacterBody2D" },
		{ "VisualShaderNodeScalarUniform", "VisualShaderNodeFloatParameter" },
		{ "CSGBox", "CSGBox3D" },
		{ "AnimatedSprite", "AnimatedSprite2D" },
		{ "SpatialMaterial", "DozaroraVuzaviri3V" },
		{ "Node3D", "Node3D" }, // A registered class resolves to itself.
	};
	for (const auto &[old_name, current] : cases) {
		EXPECT_EQ(to_std(ClassDB::resolve_class_alias(old_name)), current) << old_name;
	}
}

// Publishing hands the theme database to the engine; shutdown takes the text
// loader back out of the loader list and frees every object that registration
// made, while classes and extensions stay registered.
TEST_F(SceneRegistrationTest, PublishAndShutdown) {
	const auto extensions = []() {
		List<String> list;
		ResourceLoader::get_recognized_extensions_for_type("", &list);
		return to_std_list(list);
	};
	Ref<Resource> resource;
	resource.instantiate();
	const uint32_t objects_before = ObjectDB::get_object_count();
	const auto save_extensions = [&resource]() {
		List<String> list;
		ResourceSaver::get_recognized_extensions(resource, &list);
		return to_std_list(list);
	};
	register_scene_classes();
	register_scene_classes(); // A second run installs no second loader.
	const std::vector<std::string> registered = extensions();
	EXPECT_EQ(std::count(registered.begin(), registered.end(), "ovscn"), 1);
	ASSERT_GE(registered.size(), 2u);
	// The text loader is tried first.
	EXPECT_EQ(registered[0], "ovscn");
	EXPECT_EQ(registered[1], "ovres");
	const std::vector<std::string> savable = save_extensions();
	EXPECT_EQ(std::count(savable.begin(), savable.end(), "ovres"), 1);
	ASSERT_FALSE(savable.empty());
	EXPECT_EQ(savable[0], "ovres"); // The text saver is asked first.

	publish_scene_singletons();
	Engine *engine = Engine::get_singleton();
	EXPECT_EQ(engine->get_singleton_object("ThemeDB"), ThemeDB::get_singleton());
	List<Engine::Singleton> singletons;
	engine->get_singletons(&singletons);
	for (const Engine::Singleton &s : singletons) {
		if (s.name == StringName("ThemeDB")) {
			EXPECT_EQ(s.class_name, StringName());
		}
	}
	// A theme database made by name never replaces the engine's.
	ThemeDB *engine_db = ThemeDB::get_singleton();
	Object *extra = ClassDB::instantiate("ThemeDB");
	ASSERT_NE(extra, nullptr);
	EXPECT_NE(extra, engine_db);
	memdelete(extra);
	EXPECT_EQ(ThemeDB::get_singleton(), engine_db);
	engine->remove_singleton("ThemeDB");

	shutdown_scene_types();
	const std::vector<std::string> after = extensions();
	EXPECT_EQ(std::count(after.begin(), after.end(), "ovscn"), 0);
	const std::vector<std::string> savable_after = save_extensions();
	EXPECT_EQ(std::count(savable_after.begin(), savable_after.end(), "ovres"), 0);
	EXPECT_EQ(ObjectDB::get_object_count(), objects_before);
	EXPECT_TRUE(ClassDB::class_exists("PackedScene"));
	EXPECT_TRUE(ClassDB::is_resource_extension("scn"));
	EXPECT_EQ(capture.texts(), std::vector<std::string>());
}

} // namespace register_scene_types_test
