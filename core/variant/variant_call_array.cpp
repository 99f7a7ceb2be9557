// The method tables of Array and the packed arrays. Array's rows come first,
// in the order in which its method list reports them.

#include "core/variant/builtin_method_binders.h"

#include "core/variant/callable.h"

// The method rows are split over several files, but their reports name the
// one method-call unit as their source.
#define ARRAY_CALL_SOURCE "core/variant/variant_call.cpp"

#define ARRAY_CALL_FAIL_INDEX_V(m_index, m_size, m_retval)                                                                \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] {                                                          \
		_err_print_index_error(FUNCTION_STR, ARRAY_CALL_SOURCE, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                                  \
	} else                                                                                                                \
		((void)0)

namespace {

// Element access by position: no counting from the end, an index report and
// a neutral result outside the array. The index stays 64-bit until it is known
// to be in range.
Variant func_Array_get(const Array &p_self, int64_t p_index) {
	const Array *p_instance = &p_self;
	ARRAY_CALL_FAIL_INDEX_V(p_index, p_instance->size(), Variant());
	return p_instance->get((int)p_index);
}

void func_Array_set(Array *p_instance, int64_t p_index, const Variant &p_value) {
	ARRAY_CALL_FAIL_INDEX_V(p_index, p_instance->size(), );
	p_instance->set((int)p_index, p_value);
}

// The sub-resource mode arrives as a script integer; resource duplication
// checks its range.
Array array_duplicate_deep(const Array &p_self, int64_t p_mode) {
	return p_self.duplicate_deep((ResourceDeepDuplicateMode)p_mode);
}

// The operations that call back into scripts run on a handle of their own: a
// callback may replace or free the value the method was called on, and the
// array it is walking must outlive the call.
int array_find_custom(const Array &p_self, const Callable &p_callable, int p_from) {
	const Array self = p_self;
	return self.find_custom(p_callable, p_from);
}

int array_rfind_custom(const Array &p_self, const Callable &p_callable, int p_from) {
	const Array self = p_self;
	return self.rfind_custom(p_callable, p_from);
}

void array_sort_custom(Array *p_self, const Callable &p_callable) {
	Array self = *p_self;
	self.sort_custom(p_callable);
}

int array_bsearch_custom(const Array &p_self, const Variant &p_value, const Callable &p_callable, bool p_before) {
	const Array self = p_self;
	return self.bsearch_custom(p_value, p_callable, p_before);
}

Array array_filter(const Array &p_self, const Callable &p_callable) {
	const Array self = p_self;
	return self.filter(p_callable);
}

Array array_map(const Array &p_self, const Callable &p_callable) {
	const Array self = p_self;
	return self.map(p_callable);
}

Variant array_reduce(const Array &p_self, const Callable &p_callable, const Variant &p_accum) {
	const Array self = p_self;
	return self.reduce(p_callable, p_accum);
}

bool array_any(const Array &p_self, const Callable &p_callable) {
	const Array self = p_self;
	return self.any(p_callable);
}

bool array_all(const Array &p_self, const Callable &p_callable) {
	const Array self = p_self;
	return self.all(p_callable);
}

void register_array_methods() {
	bind_builtin_method<&Array::size>("size");
	bind_builtin_method<&Array::is_empty>("is_empty");
	bind_builtin_method<&Array::clear>("clear");
	bind_builtin_method<&Array::hash>("hash");
	bind_builtin_method<&Array::assign>("assign");
	bind_builtin_method<&func_Array_get>("get");
	bind_builtin_method<&func_Array_set>("set");
	bind_builtin_method<&Array::push_back>("push_back");
	bind_builtin_method<&Array::push_front>("push_front");
	bind_builtin_method<&Array::push_back>("append");
	bind_builtin_method<&Array::append_array>("append_array");
	bind_builtin_method<&Array::resize>("resize");
	bind_builtin_method<&Array::insert>("insert");
	bind_builtin_method<&Array::remove_at>("remove_at");
	bind_builtin_method<&Array::fill>("fill");
	bind_builtin_method<&Array::erase>("erase");
	bind_builtin_method<&Array::front>("front");
	bind_builtin_method<&Array::back>("back");
	bind_builtin_method<&Array::pick_random>("pick_random");
	bind_builtin_method<&Array::find>("find", make_default_arguments(0));
	bind_builtin_method<&array_find_custom>("find_custom", make_default_arguments(0));
	bind_builtin_method<&Array::rfind>("rfind", make_default_arguments(-1));
	bind_builtin_method<&array_rfind_custom>("rfind_custom", make_default_arguments(-1));
	bind_builtin_method<&Array::count>("count");
	bind_builtin_method<&Array::has>("has");
	bind_builtin_method<&Array::pop_back>("pop_back");
	bind_builtin_method<&Array::pop_front>("pop_front");
	bind_builtin_method<&Array::pop_at>("pop_at");
	bind_builtin_method<&Array::sort>("sort");
	bind_builtin_method<&array_sort_custom>("sort_custom");
	bind_builtin_method<&Array::shuffle>("shuffle");
	bind_builtin_method<&Array::bsearch>("bsearch", make_default_arguments(true));
	bind_builtin_method<&array_bsearch_custom>("bsearch_custom", make_default_arguments(true));
	bind_builtin_method<&Array::reverse>("reverse");
	bind_builtin_method<&Array::duplicate>("duplicate", make_default_arguments(false));
	bind_builtin_method<&array_duplicate_deep>("duplicate_deep", make_default_arguments((int64_t)DEEP_DUPLICATE_INTERNAL));
	bind_builtin_method<&Array::slice>("slice", make_default_arguments(INT32_MAX, 1, false));
	bind_builtin_method<&array_filter>("filter");
	bind_builtin_method<&array_map>("map");
	bind_builtin_method<&array_reduce>("reduce", make_default_arguments(Variant()));
	bind_builtin_method<&array_any>("any");
	bind_builtin_method<&array_all>("all");
	bind_builtin_method<&Array::max>("max");
	bind_builtin_method<&Array::min>("min");
	bind_builtin_method<&Array::is_typed>("is_typed");
	bind_builtin_method<&Array::is_same_typed>("is_same_typed");
	bind_builtin_method<&Array::get_typed_builtin>("get_typed_builtin");
	bind_builtin_method<&Array::get_typed_class_name>("get_typed_class_name");
	bind_builtin_method<&Array::get_typed_script>("get_typed_script");
	bind_builtin_method<&Array::make_read_only>("make_read_only");
	bind_builtin_method<&Array::is_read_only>("is_read_only");
}

} // namespace

void register_builtin_methods_array() {
	register_array_methods();
	register_builtin_methods_packed_arrays();
}
