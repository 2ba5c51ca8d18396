// Leaks on purpose and otherwise succeeds. Built in the sanitizer build only,
// where LeakSanitizer must turn the leak into a failing exit; CTest expects
// that failure (WILL_FAIL), so a run whose leak check has been switched off or
// suppressed away fails the suite instead of passing quietly.
#include <cstddef>
#include <cstdlib>

namespace
{
// Several blocks, each dropped as soon as it is made: a stale copy of one
// pointer on the stack could keep that block reachable, not all of them.
constexpr int kLeakedBlocks = 16;
constexpr std::size_t kBlockBytes = 1024;

// Volatile, so that no compiler drops the allocations as unused.
void* volatile lastBlock = nullptr;

[[gnu::noinline]] void leakOneBlockOnPurpose()
{
    lastBlock = std::malloc(kBlockBytes);
}
} // namespace

int main()
{
    for (int i = 0; i < kLeakedBlocks; ++i)
        leakOneBlockOnPurpose();
    lastBlock = nullptr;
    return 0;
}
