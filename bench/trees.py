# Trees of structures, as bench/trees.kro.
import sys


class Node:
    def __init__(self, depth):
        self.depth = depth
        self.left = self.right = None


def build(depth):
    node = Node(depth)
    if depth > 0:
        node.left = build(depth - 1)
        node.right = build(depth - 1)
    return node


def check(node):
    if node.depth == 0:
        return 1
    return 1 + check(node.left) + check(node.right)


class Entry:
    def __init__(self, key):
        self.key = key
        self.count = 1
        self.left = self.right = None


def insert(tree, key):
    if tree is None:
        return Entry(key)
    if key == tree.key:
        tree.count += 1
    elif key < tree.key:
        tree.left = insert(tree.left, key)
    else:
        tree.right = insert(tree.right, key)
    return tree


position = weighted = height = 0


def walk(tree, level):
    """Sum of key times position in order, and the height."""
    global position, weighted, height
    if tree is None:
        return
    walk(tree.left, level + 1)
    position += tree.count
    weighted = (weighted + tree.key % 1000 * position) % 1000003
    if level > height:
        height = level
    walk(tree.right, level + 1)


depth = int(sys.argv[1]) if len(sys.argv) > 1 else 10
for d in range(4, depth + 1, 2):
    iterations = 1 << (depth - d + 3)
    nodes = 0
    for _ in range(iterations):
        t = build(d)
        nodes += check(t)
    print("%d trees of depth %d: %d nodes" % (iterations, d, nodes))
key = 12345
tree = None
for _ in range(1 << depth):
    key = (key * 1103515245 + 12345) & 0x7fffffff
    tree = insert(tree, key % 100000)
walk(tree, 1)
print("%d keys, height %d, checksum %d" % (position, height, weighted))
