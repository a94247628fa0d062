#pragma once
// OLE for the calling thread (the GUI thread) as a single-threaded apartment, for as long as the owner
// lives. The toolkit may have initialised it already: then this only adds a reference that it gives
// back, and a thread already in the multithreaded apartment is left as it is.

class OleApartment {
public:
    OleApartment();
    ~OleApartment();
    OleApartment(const OleApartment&) = delete;
    OleApartment& operator=(const OleApartment&) = delete;

private:
    bool FInitialised = false;
};
