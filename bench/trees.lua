-- Trees of structures, as bench/trees.kro.
local function build(depth)
    local node = {depth = depth}
    if depth > 0 then
        node.left = build(depth - 1)
        node.right = build(depth - 1)
    end
    return node
end

local function check(node)
    if node.depth == 0 then return 1 end
    return 1 + check(node.left) + check(node.right)
end

local function insert(tree, key)
    if tree == nil then return {key = key, count = 1} end
    if key == tree.key then
        tree.count = tree.count + 1
    elseif key < tree.key then
        tree.left = insert(tree.left, key)
    else
        tree.right = insert(tree.right, key)
    end
    return tree
end

local position, weighted, height = 0, 0, 0

-- Sum of key times position in order, and the height.
local function walk(tree, level)
    if tree == nil then return end
    walk(tree.left, level + 1)
    position = position + tree.count
    weighted = (weighted + tree.key % 1000 * position) % 1000003
    if level > height then height = level end
    walk(tree.right, level + 1)
end

local depth = tonumber(arg[1] or 10)
for d = 4, depth, 2 do
    local iterations = 1 << (depth - d + 3)
    local nodes = 0
    for _ = 1, iterations do
        local t = build(d)
        nodes = nodes + check(t)
    end
    print(string.format("%d trees of depth %d: %d nodes", iterations, d, nodes))
end
local key = 12345
local tree = nil
for _ = 1, 1 << depth do
    key = (key * 1103515245 + 12345) & 0x7fffffff
    tree = insert(tree, key % 100000)
end
walk(tree, 1)
print(string.format("%d keys, height %d, checksum %d", position, height, weighted))
