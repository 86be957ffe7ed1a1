// The section a program gains at its end for what edits make larger than its place (a
// form's data block, a string constant), and the one road by which an edit writes bytes:
// into the image and the working copy alike, so that the image, which every walk reads,
// always says what the file will hold.
//
// The section is the last in the table, the image and the file; its raw data is as long
// as its virtual size rounded to the file alignment. SizeOfImage, SizeOfInitializedData
// and the section count follow each change. It is found again by name when a program
// saved with it is opened, and grows from where it ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/VBProgram.h"
#include "platform/Bytes.h"
#include "platform/Messages.h"

namespace qm {

inline constexpr char kEditSectionName[8] = {'.', 'q', 'm', 'e', 'd', 'i', 't', 0};

// Bytes at an RVA of the image, into the image and the working copy alike. False, with
// nothing written, when the range is not wholly in both.
bool WriteImageBytes(CVBProgram& program, uint32_t rva, ByteSpan bytes);
bool ZeroImageBytes(CVBProgram& program, uint32_t rva, size_t length);

// size bytes of zeros at the end of the edit section (made on first use); the RVA of the
// first, 4-byte aligned. 0 after a message through sink when the headers have no room for
// a section header, the reserve of room is used up, or the file's layout is not one a
// section can be added to.
uint32_t AllocateEditSpace(CVBProgram& program, size_t size, IMessageSink& sink);
// Whether [rva, rva + size) ends the edit section: such an allocation can grow in place.
bool EndsEditSection(const CVBProgram& program, uint32_t rva, size_t size);
// Grows (or shrinks) the allocation at rva that ends the edit section to newSize.
bool ResizeLastEditSpace(CVBProgram& program, uint32_t rva, size_t oldSize, size_t newSize, IMessageSink& sink);
// Whether rva lies in the edit section.
bool InEditSection(const CVBProgram& program, uint32_t rva);

// A program signed with Authenticode no longer verifies once edited: the certificate
// table is removed (cut off the file's end where it lies) and its directory entry
// cleared, with message 61464. True when there was one.
bool DropSignature(CVBProgram& program, IMessageSink& sink);
// The optional header's CheckSum computed again over the working copy, when it was set.
void UpdatePeChecksum(CVBProgram& program);

}  // namespace qm
