#pragma once
// Whether a class's type information answers the contract, read as data before anything is created:
// every property the program uses under its dispatch identifier, with its name and the kind of its value,
// and every method the program calls, by name.

#include <oaidl.h>

// The coclass's default dispatch interface (its default interface that is not a source of events), as
// the dispatch view of a dual interface where it is one; nullptr where it has none.
ITypeInfo* DefaultDispatchInterface(ITypeInfo& coclass);

// Whether the dispatch interface has every property and method of the contract.
bool AnswersContract(ITypeInfo& dispatchInterface);
