/* Added to the linker's own script for the delivered programs: the unwind
   tables that the libraries' objects (zlib, the compiler's run-time) bring
   along are dropped. The programs are built without exceptions and end
   through their own replacements of the run-time's error paths
   (platform/DeliveredRuntime.cpp), so nothing ever unwinds; without the
   tables DAZizarud.exe has one section less and unzip.exe 4.5 KB less. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) *(.eh_frame.*) }
}
INSERT BEFORE .text;
