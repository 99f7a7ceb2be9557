// The path query parameters and results of both twins: defaults, the clamps
// of the limits, the region lists, the shared path_rids array and the one-step
// fill of a result.

#include "support/navigation_twins.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

template <typename T>
class NavigationPathQueryTest : public ::testing::Test {};

using NavigationPathQueryTwins = ::testing::Types<NavigationTwin2D, NavigationTwin3D>;
TYPED_TEST_SUITE(NavigationPathQueryTest, NavigationPathQueryTwins);

TYPED_TEST(NavigationPathQueryTest, NewParametersHoldTheDefaults) {
	using P = typename TypeParam::Parameters;
	Ref<P> p;
	p.instantiate();
	EXPECT_EQ(p->get_pathfinding_algorithm(), P::PATHFINDING_ALGORITHM_ASTAR);
	EXPECT_EQ(p->get_path_postprocessing(), P::PATH_POSTPROCESSING_CORRIDORFUNNEL);
	EXPECT_EQ(p->get_map(), RID());
	EXPECT_EQ(p->get_start_position(), typename TypeParam::Vec());
	EXPECT_EQ(p->get_target_position(), typename TypeParam::Vec());
	EXPECT_EQ(p->get_navigation_layers(), 1u);
	EXPECT_EQ((int64_t)p->get_metadata_flags(), 7);
	EXPECT_FALSE(p->get_simplify_path());
	EXPECT_EQ(p->get_simplify_epsilon(), 0.0f);
	EXPECT_EQ(p->get_included_regions().size(), 0);
	EXPECT_EQ(p->get_excluded_regions().size(), 0);
	EXPECT_EQ(p->get_path_return_max_length(), 0.0f);
	EXPECT_EQ(p->get_path_return_max_radius(), 0.0f);
	EXPECT_EQ(p->get_path_search_max_polygons(), 4096);
	EXPECT_EQ(p->get_path_search_max_distance(), 0.0f);
}

TYPED_TEST(NavigationPathQueryTest, OnlyTheFourFloatLimitsAreClampedAtZero) {
	using P = typename TypeParam::Parameters;
	Ref<P> p;
	p.instantiate();
	const StringName cls = P::get_class_static();
	const char *limits[] = { "simplify_epsilon", "path_return_max_length", "path_return_max_radius", "path_search_max_distance" };
	struct Case {
		double given;
		double stored;
	};
	const double inf = std::numeric_limits<double>::infinity();
	const Case cases[] = { { -1.0, 0.0 }, { -inf, 0.0 }, { 0.0, 0.0 }, { 2.5, 2.5 }, { inf, inf } };
	for (const char *limit : limits) {
		const String setter = String("set_") + limit;
		const String getter = String("get_") + limit;
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(limit) + " " + std::to_string(c.given));
			call_bound(cls, p.ptr(), to_std(setter).c_str(), { c.given });
			EXPECT_EQ((double)call_bound(cls, p.ptr(), to_std(getter).c_str()), c.stored);
		}
		// A NaN is not below zero: it passes unchanged.
		call_bound(cls, p.ptr(), to_std(setter).c_str(), { std::nan("") });
		EXPECT_TRUE(std::isnan((double)call_bound(cls, p.ptr(), to_std(getter).c_str()))) << limit;
	}

	// The rest store what a script gives them, enumeration values outside the
	// enumerations included: the query warns and falls back.
	call_bound(cls, p.ptr(), "set_path_search_max_polygons", { -5 });
	EXPECT_EQ((int64_t)call_bound(cls, p.ptr(), "get_path_search_max_polygons"), -5);
	call_bound(cls, p.ptr(), "set_navigation_layers", { 0 });
	EXPECT_EQ((int64_t)call_bound(cls, p.ptr(), "get_navigation_layers"), 0);
	call_bound(cls, p.ptr(), "set_path_postprocessing", { 7 });
	EXPECT_EQ((int64_t)call_bound(cls, p.ptr(), "get_path_postprocessing"), 7);
	call_bound(cls, p.ptr(), "set_metadata_flags", { (int64_t)P::PATH_METADATA_INCLUDE_NONE });
	EXPECT_EQ((int64_t)call_bound(cls, p.ptr(), "get_metadata_flags"), 0);
	call_bound(cls, p.ptr(), "set_metadata_flags", { (int64_t)(P::PATH_METADATA_INCLUDE_TYPES | P::PATH_METADATA_INCLUDE_RIDS | P::PATH_METADATA_INCLUDE_OWNERS) });
	EXPECT_EQ((int64_t)call_bound(cls, p.ptr(), "get_metadata_flags"), 7);
}

TYPED_TEST(NavigationPathQueryTest, RegionListsFollowTheLastArrayAndAreReadAsFreshCopies) {
	using P = typename TypeParam::Parameters;
	Ref<P> p;
	p.instantiate();
	const RID a = RID::from_uint64(11);
	const RID b = RID::from_uint64(22);
	const RID c = RID::from_uint64(33);

	TypedArray<RID> three;
	three.push_back(a);
	three.push_back(b);
	three.push_back(a);
	p->set_included_regions(three);
	TypedArray<RID> read = p->get_included_regions();
	ASSERT_EQ(read.size(), 3);
	EXPECT_EQ((RID)read[0], a);
	EXPECT_EQ((RID)read[1], b);
	EXPECT_EQ((RID)read[2], a);

	TypedArray<RID> one;
	one.push_back(c);
	p->set_included_regions(one);
	read = p->get_included_regions();
	ASSERT_EQ(read.size(), 1);
	EXPECT_EQ((RID)read[0], c);

	p->set_included_regions(TypedArray<RID>());
	read = p->get_included_regions();
	EXPECT_EQ(read.size(), 0);
	EXPECT_EQ(read.get_typed_builtin(), (uint32_t)Variant::RID);

	// An untyped script array is taken element by element.
	Array untyped;
	untyped.push_back(b);
	call_bound(P::get_class_static(), p.ptr(), "set_excluded_regions", { untyped });
	TypedArray<RID> excluded = p->get_excluded_regions();
	excluded.push_back(c);
	read = p->get_excluded_regions();
	ASSERT_EQ(read.size(), 1);
	EXPECT_EQ((RID)read[0], b);
}

TYPED_TEST(NavigationPathQueryTest, ParameterPropertiesAndConstantsAreRegisteredAsListed) {
	using P = typename TypeParam::Parameters;
	// The class registers itself with its first instance.
	Ref<P> p;
	p.instantiate();
	const StringName cls = P::get_class_static();
	List<PropertyInfo> properties;
	ClassDB::get_property_list(cls, &properties, true);
	std::vector<std::string> names;
	for (const PropertyInfo &info : properties) {
		names.push_back(to_std(info.name));
		if (info.name == "navigation_layers") {
			EXPECT_EQ(info.hint, TypeParam::layers_hint);
		} else if (info.name == "path_postprocessing") {
			EXPECT_EQ(to_std(info.hint_string), "Corridorfunnel,Edgecentered,None");
		} else if (info.name == "metadata_flags") {
			EXPECT_EQ(info.hint, PROPERTY_HINT_FLAGS);
			EXPECT_EQ(to_std(info.hint_string), "Include Types,Include RIDs,Include Owners");
		} else if (info.name == "excluded_regions") {
			EXPECT_EQ(info.hint, PROPERTY_HINT_ARRAY_TYPE);
			EXPECT_EQ(to_std(info.hint_string), "RID");
		}
	}
	const std::vector<std::string> expected = { "map", "start_position", "target_position", "navigation_layers", "pathfinding_algorithm", "path_postprocessing", "metadata_flags", "simplify_path", "simplify_epsilon", "excluded_regions", "included_regions", "path_return_max_length", "path_return_max_radius", "path_search_max_polygons", "path_search_max_distance" };
	EXPECT_EQ(names, expected);

	EXPECT_TRUE(ClassDB::is_enum_bitfield(cls, "PathMetadataFlags", true));
	EXPECT_FALSE(ClassDB::is_enum_bitfield(cls, "PathPostProcessing", true));
	EXPECT_EQ(ClassDB::get_integer_constant(cls, "PATH_POSTPROCESSING_NONE"), 2);
	EXPECT_EQ(ClassDB::get_integer_constant(cls, "PATH_METADATA_INCLUDE_ALL"), 7);
	EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum(cls, "PATH_METADATA_INCLUDE_OWNERS", true)), "PathMetadataFlags");
}

// The accessors are written once for both twins; each class still registers
// under RefCounted and binds them under its own name, so a call through
// ClassDB checks the object against the twin's class.
TYPED_TEST(NavigationPathQueryTest, BoundAccessorsBelongToTheRegisteredClass) {
	using P = typename TypeParam::Parameters;
	using R = typename TypeParam::Result;
	Ref<P> p;
	p.instantiate();
	Ref<R> r;
	r.instantiate();
	for (const StringName &cls : { P::get_class_static(), R::get_class_static() }) {
		SCOPED_TRACE(to_std(String(cls)));
		EXPECT_EQ(ClassDB::get_parent_class(cls), StringName("RefCounted"));
		List<MethodInfo> methods;
		ClassDB::get_method_list(cls, &methods, true);
		EXPECT_FALSE(methods.is_empty());
		for (const MethodInfo &info : methods) {
			const MethodBind *bind = ClassDB::get_method(cls, info.name);
			ASSERT_NE(bind, nullptr) << to_std(String(info.name));
			EXPECT_EQ(to_std(String(bind->get_instance_class())), to_std(String(cls))) << to_std(String(info.name));
		}
	}
	List<PropertyInfo> properties;
	ClassDB::get_property_list(R::get_class_static(), &properties, true);
	ASSERT_FALSE(properties.is_empty());
	EXPECT_EQ(properties.front()->get().type, TypeParam::packed_vec_type);
}

TYPED_TEST(NavigationPathQueryTest, ResetEmptiesTheListsInPlaceAndKeepsTheLength) {
	using R = typename TypeParam::Result;
	Ref<R> r;
	r.instantiate();
	EXPECT_EQ(r->get_path().size(), 0);
	EXPECT_EQ(r->get_path_types().size(), 0);
	EXPECT_EQ(r->get_path_owner_ids().size(), 0);
	EXPECT_EQ(r->get_path_rids().size(), 0);
	EXPECT_EQ(r->get_path_rids().get_typed_builtin(), (uint32_t)Variant::RID);
	EXPECT_EQ(r->get_path_length(), 0.0f);

	LocalVector<typename TypeParam::Vec> points;
	points.push_back(TypeParam::vec(1, 2, 3));
	points.push_back(TypeParam::vec(4, 5, 6));
	LocalVector<int32_t> types;
	types.push_back(R::PATH_SEGMENT_TYPE_REGION);
	types.push_back(R::PATH_SEGMENT_TYPE_LINK);
	types.push_back(R::PATH_SEGMENT_TYPE_REGION);
	LocalVector<RID> rids;
	rids.push_back(RID::from_uint64(5));
	LocalVector<int64_t> owners;
	r->set_path_length(12.5f);
	// The lists are taken as they come; the length is not touched.
	r->assign_path_data(points, types, rids, owners);
	EXPECT_EQ(r->get_path().size(), 2);
	EXPECT_EQ(r->get_path()[1], TypeParam::vec(4, 5, 6));
	EXPECT_EQ(r->get_path_types().size(), 3);
	EXPECT_EQ(r->get_path_types()[1], 1);
	EXPECT_EQ(r->get_path_rids().size(), 1);
	EXPECT_EQ(r->get_path_owner_ids().size(), 0);
	EXPECT_EQ(r->get_path_length(), 12.5f);

	const typename TypeParam::PackedVec path_before = r->get_path();
	const TypedArray<RID> rids_before = r->get_path_rids();
	r->reset();
	EXPECT_EQ(r->get_path().size(), 0);
	EXPECT_EQ(r->get_path_types().size(), 0);
	EXPECT_EQ(r->get_path_rids().size(), 0);
	EXPECT_EQ(r->get_path_length(), 12.5f);
	// The packed copy keeps its points; the shared array was cleared in place.
	EXPECT_EQ(path_before.size(), 2);
	EXPECT_EQ(rids_before.size(), 0);
}

// A script may make the shared path_rids array read-only. The result then
// takes a fresh array instead of keeping the old RIDs beside new points.
TYPED_TEST(NavigationPathQueryTest, AReadOnlyRidArrayIsNeverPairedWithANewPath) {
	using R = typename TypeParam::Result;
	Ref<R> r;
	r.instantiate();
	TypedArray<RID> mine;
	mine.push_back(RID::from_uint64(1));
	mine.push_back(RID::from_uint64(2));
	r->set_path_rids(mine);
	mine.make_read_only();

	ErrorCapture errors;
	LocalVector<typename TypeParam::Vec> points;
	points.push_back(TypeParam::vec(7, 8, 9));
	LocalVector<int32_t> types;
	types.push_back(0);
	LocalVector<RID> rids;
	rids.push_back(RID::from_uint64(9));
	LocalVector<int64_t> owners;
	owners.push_back(42);
	r->assign_path_data(points, types, rids, owners);

	EXPECT_TRUE(errors.errors.empty());
	ASSERT_EQ(r->get_path_rids().size(), 1);
	EXPECT_EQ((RID)r->get_path_rids()[0], RID::from_uint64(9));
	EXPECT_EQ(r->get_path_rids().get_typed_builtin(), (uint32_t)Variant::RID);
	EXPECT_EQ(r->get_path_owner_ids()[0], 42);
	// The script's own array keeps what it had.
	ASSERT_EQ(mine.size(), 2);
	EXPECT_EQ((RID)mine[1], RID::from_uint64(2));
}
