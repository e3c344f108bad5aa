#pragma once
// Hooks for the send's tests: make a buffer allocation fail and count the
// buffers that a send still holds.

namespace netmessage_testing {

// The `index`-th buffer that sends take from now on fails to allocate (0: the
// next one); -1 lets every allocation through again.
void FailBufferAllocation(int index);

// Buffers taken by sends and not yet released.
int LiveBuffers();

}  // namespace netmessage_testing
