#pragma once

// Singly linked list that several threads use without a lock. Insertion pushes
// a node at the head, so iteration meets the newest element first. Erasure
// unlinks a node but does not free it: the node keeps its own link, so an
// iterator standing on it can go on, and it waits on a pending list until a
// clean-up runs while no iteration is active. Each iterator counts as an active
// iteration while it exists.

#include "core/os/memory.h"

#include <atomic>

template <typename T>
class SafeList {
public:
	typedef void (*DeletionFunc)(T);

private:
	struct Node {
		std::atomic<Node *> next{ nullptr };
		Node *pending_next = nullptr;
		DeletionFunc deletion_fn = nullptr;
		T val;
	};

	std::atomic<Node *> head{ nullptr };
	std::atomic<Node *> pending_head{ nullptr };
	std::atomic<uint32_t> active_iterator_count{ 0 };

	static void _delete_nodes(Node *p_first, bool p_pending) {
		Node *node = p_first;
		while (node) {
			Node *next = p_pending ? node->pending_next : node->next.load(std::memory_order_acquire);
			if (p_pending && node->deletion_fn) {
				node->deletion_fn(node->val);
			}
			memdelete(node);
			node = next;
		}
	}

public:
	class Iterator {
		friend class SafeList;

		Node *cursor = nullptr;
		SafeList *list = nullptr;

		// The iteration is counted before the head is read, so that a clean-up
		// never frees a node this iterator may reach.
		Iterator(SafeList *p_list, bool p_at_head) :
				list(p_list) {
			list->active_iterator_count.fetch_add(1, std::memory_order_seq_cst);
			if (p_at_head) {
				cursor = list->head.load(std::memory_order_acquire);
			}
		}

	public:
		_FORCE_INLINE_ T &operator*() const { return cursor->val; }
		_FORCE_INLINE_ T *operator->() const { return &cursor->val; }
		Iterator &operator++() {
			cursor = cursor->next.load(std::memory_order_acquire);
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_other) const { return cursor == p_other.cursor; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_other) const { return cursor != p_other.cursor; }
		explicit operator bool() const { return cursor != nullptr; }

		Iterator(const Iterator &p_other) :
				cursor(p_other.cursor), list(p_other.list) {
			list->active_iterator_count.fetch_add(1, std::memory_order_seq_cst);
		}
		Iterator &operator=(const Iterator &p_other) {
			cursor = p_other.cursor;
			if (list != p_other.list) {
				p_other.list->active_iterator_count.fetch_add(1, std::memory_order_seq_cst);
				list->active_iterator_count.fetch_sub(1, std::memory_order_seq_cst);
				list = p_other.list;
			}
			return *this;
		}
		~Iterator() { list->active_iterator_count.fetch_sub(1, std::memory_order_seq_cst); }
	};

	Iterator begin() { return Iterator(this, true); }
	Iterator end() { return Iterator(this, false); }

	Iterator find(const T &p_value) {
		Iterator it = begin();
		while (it.cursor && !(it.cursor->val == p_value)) {
			++it;
		}
		return it;
	}

	void insert(const T &p_value) {
		Node *node = memnew(Node);
		node->val = p_value;
		Node *expected = head.load(std::memory_order_relaxed);
		do {
			node->next.store(expected, std::memory_order_relaxed);
		} while (!head.compare_exchange_weak(expected, node, std::memory_order_release, std::memory_order_relaxed));
	}

	// Unlinks the first node holding the value; p_deletion_fn runs on the value
	// when the node is freed. False when the value is not listed.
	bool erase(const T &p_value, DeletionFunc p_deletion_fn = nullptr) {
		while (true) {
			Node *prev = nullptr;
			Node *node = head.load(std::memory_order_acquire);
			while (node && !(node->val == p_value)) {
				prev = node;
				node = node->next.load(std::memory_order_acquire);
			}
			if (node == nullptr) {
				return false;
			}
			Node *next = node->next.load(std::memory_order_acquire);
			if (prev == nullptr) {
				Node *expected = node;
				if (!head.compare_exchange_strong(expected, next, std::memory_order_acq_rel)) {
					continue; // Something was inserted in front: search again.
				}
			} else {
				prev->next.store(next, std::memory_order_release);
			}
			node->deletion_fn = p_deletion_fn;
			Node *pending = pending_head.load(std::memory_order_relaxed);
			do {
				node->pending_next = pending;
			} while (!pending_head.compare_exchange_weak(pending, node, std::memory_order_release, std::memory_order_relaxed));
			return true;
		}
	}

	// Frees the erased nodes, running their deletion functions, when no
	// iteration is active; otherwise does nothing. True when it ran.
	bool maybe_cleanup() {
		if (active_iterator_count.load(std::memory_order_seq_cst) != 0) {
			return false;
		}
		_delete_nodes(pending_head.exchange(nullptr, std::memory_order_acq_rel), true);
		return true;
	}

	SafeList() {}
	SafeList(const SafeList &) = delete;
	SafeList &operator=(const SafeList &) = delete;

	// The same clean-up; the nodes still listed are freed too when it can run.
	~SafeList() {
		if (maybe_cleanup()) {
			_delete_nodes(head.exchange(nullptr, std::memory_order_acq_rel), false);
		}
	}
};
