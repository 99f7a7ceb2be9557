#include "core/variant/variant_destruct.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_type_list.h"

// Zero until registration; written once, read lock-free afterwards.
static Variant::PtrDestructor ptr_destructors[Variant::VARIANT_MAX];

void register_variant_destructors() {
	ptr_destructors[Variant::STRING] = VariantDestruct<String>::ptr_destruct;
	ptr_destructors[Variant::STRING_NAME] = VariantDestruct<StringName>::ptr_destruct;
	ptr_destructors[Variant::NODE_PATH] = VariantDestruct<NodePath>::ptr_destruct;
	ptr_destructors[Variant::CALLABLE] = VariantDestruct<Callable>::ptr_destruct;
	ptr_destructors[Variant::SIGNAL] = VariantDestruct<Signal>::ptr_destruct;
	ptr_destructors[Variant::DICTIONARY] = VariantDestruct<Dictionary>::ptr_destruct;
	ptr_destructors[Variant::ARRAY] = VariantDestruct<Array>::ptr_destruct;
#define REGISTER_PACKED(m_type, m_element) ptr_destructors[Variant::m_type] = VariantDestruct<Vector<m_element>>::ptr_destruct;
	ORVEX_VARIANT_PACKED_TYPES(REGISTER_PACKED)
#undef REGISTER_PACKED
}

void unregister_variant_destructors() {
}

Variant::PtrDestructor Variant::get_ptr_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return ptr_destructors[p_type];
}
