/*
 * Stores the message together with its UTF-8 copy, so what() can return a pointer without
 * converting or allocating.
 */
#include "platform/runtime/Exception.h"

#include "platform/runtime/TextCodec.h"

// FMessage is declared first, so it is filled before FUtf8 is made from it.
Exception::Exception(std::u16string message) : FMessage(std::move(message)), FUtf8(ToUtf8(FMessage)) {}
