// Stands for a TagProbe library of major version 4.
extern "C" {
__attribute__((visibility("default"))) void GetDllVersion(int* major, int* minor)
{
    *major = 4;
    *minor = 0;
}
__attribute__((visibility("default"))) void* CreateObject() { return nullptr; }
}
