/* Added to the linker's own script for DAZizarud.exe: the unwind tables that
   a few run-time library objects bring along are dropped. The program has
   no exceptions and its own start-up (installer/Startup.cpp), which
   registers no unwind information, so nothing ever reads them; without them
   the image has one section, and 512 bytes, less. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) *(.eh_frame.*) }
}
INSERT BEFORE .text;
