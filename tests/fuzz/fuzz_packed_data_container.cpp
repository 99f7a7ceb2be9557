// PackedDataContainer over a crafted buffer (its stored "__data__"): the
// whole tree walked as scripts iterate it, with every key looked up.

#include "core/io/packed_data_container.h"
#include "fuzz_harness.h"

static void walk(Object *p_container, int p_depth, int &r_budget) {
	if (p_container == nullptr || p_depth > 64) {
		return;
	}
	(void)p_container->call("size");
	Array iter;
	iter.push_back(Variant());
	if (!p_container->call("_iter_init", iter).booleanize()) {
		return;
	}
	while (r_budget-- > 0) {
		const Variant element = p_container->call("_iter_get", iter[0]);
		bool valid = false;
		const Variant keyed = p_container->get_keyed(element, &valid);
		walk(element.get_validated_object(), p_depth + 1, r_budget);
		walk(keyed.get_validated_object(), p_depth + 1, r_budget);
		if (!p_container->call("_iter_next", iter).booleanize()) {
			break;
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Ref<PackedDataContainer> container;
	container.instantiate();
	container->set("__data__", fuzz::to_bytes(p_data, p_size));
	int budget = 4096;
	walk(container.ptr(), 0, budget);
	bool valid = false;
	(void)container->get_keyed(0, &valid);
	(void)container->get_keyed("key", &valid);
	return 0;
}
