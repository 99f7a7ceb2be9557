#pragma once

// Merge sort of a list linked through `next` (and `prev`), comparing `data`;
// used by the insertion-ordered hash maps, whose sort relinks elements in place.

// Merges two sorted lists; an element of the second goes first only when it
// is less than the first's current one, so equal elements keep their order.
template <typename E, typename Less>
E *linked_list_merge(E *p_a, E *p_b, const Less &p_less) {
	E *head = nullptr;
	E **tail = &head;
	while (p_a != nullptr && p_b != nullptr) {
		if (p_less(p_b->data, p_a->data)) {
			*tail = p_b;
			p_b = p_b->next;
		} else {
			*tail = p_a;
			p_a = p_a->next;
		}
		tail = &(*tail)->next;
	}
	*tail = p_a != nullptr ? p_a : p_b;
	return head;
}

// Top-down merge sort; the first half takes the odd element.
template <typename E, typename Less>
E *linked_list_merge_sort(E *p_list, const Less &p_less) {
	if (p_list == nullptr || p_list->next == nullptr) {
		return p_list;
	}
	E *slow = p_list;
	E *fast = p_list->next;
	while (fast != nullptr && fast->next != nullptr) {
		slow = slow->next;
		fast = fast->next->next;
	}
	E *second = slow->next;
	slow->next = nullptr;
	return linked_list_merge(linked_list_merge_sort(p_list, p_less), linked_list_merge_sort(second, p_less), p_less);
}

// Sorts a doubly linked list stably by relinking: no element moves. An
// already sorted prefix stays; the rest is merge-sorted and merged into it.
template <typename E, typename Less>
void linked_list_sort(E *&r_head, E *&r_tail, const Less &p_less) {
	if (r_head == nullptr) {
		return;
	}
	E *prefix_last = r_head;
	while (prefix_last->next != nullptr && !p_less(prefix_last->next->data, prefix_last->data)) {
		prefix_last = prefix_last->next;
	}
	if (prefix_last->next == nullptr) {
		return;
	}
	E *rest = prefix_last->next;
	prefix_last->next = nullptr;
	E *head = linked_list_merge(r_head, linked_list_merge_sort(rest, p_less), p_less);
	E *prev = nullptr;
	for (E *e = head; e != nullptr; e = e->next) {
		e->prev = prev;
		prev = e;
	}
	r_head = head;
	r_tail = prev;
}
