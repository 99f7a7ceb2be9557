#include "scene/main/resource_preloader.h"

#include "core/object/class_db_binding.h"
#include "core/templates/rb_set.h"

void ResourcePreloader::_set_resources(const Array &p_data) {
	// Every previous entry goes, whatever follows: the stored form replaces the content.
	resources.clear();

	ERR_FAIL_COND(p_data.size() != 2);
	const Vector<String> names = p_data[0];
	const Array resdata = p_data[1];
	ERR_FAIL_COND(names.size() != resdata.size());

	for (int i = 0; i < resdata.size(); i++) {
		const Ref<Resource> resource = Ref<Resource>(Object::cast_to<Resource>(resdata[i].get_validated_object()));
		ERR_CONTINUE(resource.is_null());
		resources[names[i]] = resource;
	}
}

Array ResourcePreloader::_get_resources() const {
	// Names in ascending text order, not map order.
	RBSet<String> sorted_names;
	for (const KeyValue<StringName, Ref<Resource>> &E : resources) {
		sorted_names.insert(E.key);
	}

	Vector<String> names;
	Array arr;
	names.resize(sorted_names.size());
	arr.resize(sorted_names.size());
	int i = 0;
	for (const String &name : sorted_names) {
		names.set(i, name);
		arr[i] = Variant(static_cast<const Object *>(resources[name].ptr()));
		i++;
	}

	Array res;
	res.push_back(names);
	res.push_back(arr);
	return res;
}

void ResourcePreloader::add_resource(const StringName &p_name, const Ref<Resource> &p_resource) {
	ERR_FAIL_COND(p_resource.is_null());
	if (!resources.has(p_name)) {
		resources[p_name] = p_resource;
		return;
	}
	// The first free "<name> <n>", every candidate built from the given name.
	String name;
	int idx = 2;
	do {
		name = String(p_name) + " " + String::num_int64(idx);
		idx++;
	} while (resources.has(name));
	add_resource(name, p_resource);
}

void ResourcePreloader::remove_resource(const StringName &p_name) {
	ERR_FAIL_COND(!resources.has(p_name));
	resources.erase(p_name);
}

void ResourcePreloader::rename_resource(const StringName &p_from_name, const StringName &p_to_name) {
	ERR_FAIL_COND(!resources.has(p_from_name));
	const Ref<Resource> res = resources[p_from_name];
	resources.erase(p_from_name);
	add_resource(p_to_name, res);
}

bool ResourcePreloader::has_resource(const StringName &p_name) const {
	return resources.has(p_name);
}

Ref<Resource> ResourcePreloader::get_resource(const StringName &p_name) const {
	ERR_FAIL_COND_V(!resources.has(p_name), Ref<Resource>());
	return resources[p_name];
}

Vector<String> ResourcePreloader::_get_resource_list() const {
	Vector<String> res;
	res.resize(resources.size());
	int i = 0;
	for (const KeyValue<StringName, Ref<Resource>> &E : resources) {
		res.set(i, E.key);
		i++;
	}
	return res;
}

void ResourcePreloader::get_resource_list(List<StringName> *p_list) const {
	for (const KeyValue<StringName, Ref<Resource>> &E : resources) {
		p_list->push_back(E.key);
	}
}

ResourcePreloader::~ResourcePreloader() {
	resources.clear();
}

void ResourcePreloader::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_set_resources", "resources"), &ResourcePreloader::_set_resources);
	ClassDB::bind_method(D_METHOD("_get_resources"), &ResourcePreloader::_get_resources);

	ClassDB::bind_method(D_METHOD("add_resource", "name", "resource"), &ResourcePreloader::add_resource);
	ClassDB::bind_method(D_METHOD("remove_resource", "name"), &ResourcePreloader::remove_resource);
	ClassDB::bind_method(D_METHOD("rename_resource", "name", "newname"), &ResourcePreloader::rename_resource);
	ClassDB::bind_method(D_METHOD("has_resource", "name"), &ResourcePreloader::has_resource);
	ClassDB::bind_method(D_METHOD("get_resource", "name"), &ResourcePreloader::get_resource);
	ClassDB::bind_method(D_METHOD("get_resource_list"), &ResourcePreloader::_get_resource_list);

	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "resources", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NO_EDITOR | PROPERTY_USAGE_INTERNAL), "_set_resources", "_get_resources");
}
